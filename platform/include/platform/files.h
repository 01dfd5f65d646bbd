#pragma once
// Reads the app's shipped files (under assets/) on a worker thread; the result is handed to the game
// thread and delivered from Runtime::frame, never from the worker. A read whose owner has gone (the scene
// was unloaded) is dropped.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os.h"  // systemLanguageFromEnvironment

namespace cr {

struct FileReadResult {
    bool ok = false;
    std::string text;   // the file's contents when ok
    std::string error;  // why not, otherwise
};

class AssetSource;

class FileReader {
public:
    explicit FileReader(std::shared_ptr<const AssetSource> source);
    explicit FileReader(std::filesystem::path root);  // a single folder
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // `name` is relative to the assets folder ("Languages/ru_RU.json"); a name the asset source refuses
    // (absolute, climbing out with "..") comes back as an error result.
    void read(const std::string& name, std::weak_ptr<const void> owner, std::function<void(const FileReadResult&)> done);
    // Reads at once on the calling thread, with the same checks: for a small file a scene needs before its
    // first frame is drawn.
    FileReadResult readNow(const std::string& name) const;
    // Delivers finished reads on the calling (game) thread.
    void deliver();
    // Blocks until every started read has finished and been delivered (tests, shutdown).
    void drain();
    size_t inFlight() const;

private:
    struct Finished {
        FileReadResult result;
        std::weak_ptr<const void> owner;
        std::function<void(const FileReadResult&)> done;
    };
    void worker();

    std::shared_ptr<const AssetSource> source_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::string, Finished>> queue_;
    std::vector<Finished> finished_;
    size_t inFlight_ = 0;
    // The size of finished_, readable without the lock: a frame with nothing finished takes no lock.
    std::atomic<size_t> finishedCount_{0};
    bool stop_ = false;
    std::thread thread_;
};


}  // namespace cr
