/*
 * Runs posted jobs one at a time, in the order they came, on a single worker thread. post adds a
 * job under the mutex and wakes the worker; the text a job returns, or an error text made from its
 * exception, waits in messages_ until takeMessages collects it. writeFileAtomically fits that
 * convention: it returns an empty string on success and the problem otherwise.
 */
#include "platform/background_writer.h"

#include <fstream>
#include <utility>

namespace cr {

BackgroundWriter::BackgroundWriter() : worker_([this] { work(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void BackgroundWriter::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void BackgroundWriter::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

std::vector<std::string> BackgroundWriter::takeMessages() {
    std::lock_guard lock(mutex_);
    return std::exchange(messages_, {});
}

void BackgroundWriter::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        // Stopping alone does not end the loop: jobs still queued at destruction are run first,
        // and the destructor's join waits for them.
        if (jobs_.empty()) return;  // stopping, and the queue is done
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set under the same lock as the pop, so drain cannot see an empty queue and take the job
        // just removed for done.
        busy_ = true;
        lock.unlock();
        std::string message;
        try {
            message = job();
        } catch (const std::exception& e) {
            message = std::string("error: a background file job failed: ") + e.what();
        }
        lock.lock();
        busy_ = false;
        if (!message.empty()) messages_.push_back(std::move(message));
        if (jobs_.empty()) idle_.notify_all();
    }
}

std::string writeFileAtomically(const std::filesystem::path& file, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The bytes go to a neighbour of the target first, so a failed write leaves the old file as it
    // was.
    const auto temp = std::filesystem::path(file.string() + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) return "cannot write " + temp.string();
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) return "cannot replace " + file.string() + ": " + ec.message();
    return {};
}

}  // namespace cr
