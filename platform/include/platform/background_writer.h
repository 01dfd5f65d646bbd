#pragma once
// Runs file work off the game thread, one job after another, so a frame never waits on the disk. Jobs must
// not touch the runtime: what they have to say comes back as text that the game thread collects with
// takeMessages(). The worker finishes its queue before it is destroyed.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cr {

class BackgroundWriter {
public:
    using Job = std::function<std::string()>;  // returns a message for the log, or an empty text
    BackgroundWriter();
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void post(Job job);
    void drain();  // waits until every job posted so far is done (tests, quitting)
    std::vector<std::string> takeMessages();

private:
    void work();
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    std::vector<std::string> messages_;
    bool busy_ = false, stopping_ = false;
    std::thread worker_;
};

// Writes `bytes` through a temporary file and a rename, so a reader sees the old file or the new one, never
// half of one. Returns an error text, or an empty one.
std::string writeFileAtomically(const std::filesystem::path& file, const std::string& bytes);

}  // namespace cr
