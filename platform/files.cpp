/*
 * Reads assets by name on one worker thread and hands the results over on the thread that calls
 * deliver. read queues the name with its owner and callback, the worker moves the entry with its
 * result to finished_, and deliver takes the whole batch and runs the callbacks. The same
 * condition variable wakes both the worker and drain. readNow bypasses the queue and reads on the
 * caller's thread.
 */
#include "platform/files.h"

#include "platform/file_text.h"
#include "platform/folder_asset_source.h"

#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <sstream>

namespace cr {

FileReader::FileReader(std::shared_ptr<const AssetSource> source)
    : source_(std::move(source)), thread_([this] { worker(); }) {}

FileReader::FileReader(std::filesystem::path root)
    : FileReader(std::make_shared<FolderAssetSource>(std::vector<std::filesystem::path>{std::move(root)})) {}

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

static FileReadResult readShipped(const AssetSource& source, const std::string& name) {
    FileText read = source.read(name);
    if (!read.text) {
        if (read.errorNumber == EINVAL) return {false, {}, read.error};  // a refused name says so itself
        return {false, {}, "cannot open '" + name + "' (" + read.error + ")"};
    }
    return {true, std::move(*read.text), {}};
}

FileReadResult FileReader::readNow(const std::string& name) const { return readShipped(*source_, name); }

void FileReader::worker() {
    for (;;) {
        std::pair<std::string, Finished> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            // Stopping wins over queued work: requests not yet begun are dropped and their
            // callbacks never run.
            if (stop_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job.second.result = readShipped(*source_, job.first);
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(job.second));
        finishedCount_.store(finished_.size(), std::memory_order_release);
        wake_.notify_all();
    }
}

void FileReader::deliver() {
    // The atomic count lets a call with nothing to deliver return without taking the mutex.
    if (finishedCount_.load(std::memory_order_acquire) == 0) return;  // one finishing now comes next frame
    std::vector<Finished> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(finished_);
        finishedCount_.store(0, std::memory_order_relaxed);
        inFlight_ -= ready.size();
    }
    // The callbacks run with the mutex released, so one of them may call read without deadlock. A
    // callback whose owner has expired is skipped.
    for (auto& f : ready)
        if (!f.owner.expired() && f.done) f.done(f.result);
}

void FileReader::drain() {
    {
        std::unique_lock lock(mutex_);
        // A file being read is in neither queue but still counts in inFlight_, so this waits for
        // it as well.
        wake_.wait(lock, [this] { return finished_.size() == inFlight_; });
    }
    deliver();
}

size_t FileReader::inFlight() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

}  // namespace cr
