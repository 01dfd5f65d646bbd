#include "platform/files.h"

#include "platform/file_text.h"

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace cr {

FileReader::FileReader(std::filesystem::path root) : root_(std::move(root)), thread_([this] { worker(); }) {}

FileReader::~FileReader() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void FileReader::read(const std::string& name, std::weak_ptr<const void> owner,
                      std::function<void(const FileReadResult&)> done) {
    std::lock_guard lock(mutex_);
    ++inFlight_;
    queue_.emplace_back(name, Finished{{}, std::move(owner), std::move(done)});
    wake_.notify_one();
}

static FileReadResult readShipped(const std::filesystem::path& root, const std::string& name) {
    const std::filesystem::path rel(name);
    if (name.empty() || rel.is_absolute()) return {false, {}, "bad file name '" + name + "'"};
    for (const auto& part : rel)
        if (part == "..") return {false, {}, "file name '" + name + "' leaves the shipped files"};
    FileText read = readRegularFile(root / rel);
    if (!read.text) return {false, {}, "cannot open '" + name + "' (" + read.error + ")"};
    return {true, std::move(*read.text), {}};
}

FileReadResult FileReader::readNow(const std::string& name) const { return readShipped(root_, name); }

void FileReader::worker() {
    for (;;) {
        std::pair<std::string, Finished> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job.second.result = readShipped(root_, job.first);
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(job.second));
        wake_.notify_all();
    }
}

void FileReader::deliver() {
    std::vector<Finished> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(finished_);
        inFlight_ -= ready.size();
    }
    for (auto& f : ready)
        if (!f.owner.expired() && f.done) f.done(f.result);
}

void FileReader::drain() {
    {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return finished_.size() == inFlight_; });
    }
    deliver();
}

size_t FileReader::inFlight() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

std::string systemLanguageFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        std::string v(value);
        if (v == "C" || v == "POSIX") continue;
        v = v.substr(0, v.find_first_of(".@"));
        return v;
    }
    return "en_US";
}

}  // namespace cr
