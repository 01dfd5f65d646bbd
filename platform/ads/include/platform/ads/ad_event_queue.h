#pragma once
// The hand-over of advert events to the game thread: anything may post (the local client posts from the
// game thread; a backend with a worker would post from it), and only the frame loop takes them out.
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ads/ad.h"

namespace cr::ads {

class AdEventQueue {
public:
    struct Entry {
        std::weak_ptr<Ad> ad;
        AdEventData event;
    };

    void post(std::weak_ptr<Ad> ad, AdEventData event) {
        std::lock_guard lock(mutex_);
        entries_.push_back({std::move(ad), std::move(event)});
        posted_.store(true, std::memory_order_release);
    }
    // Something waits to be taken (a look without the lock).
    bool posted() const { return posted_.load(std::memory_order_acquire); }
    // Everything posted so far, in order; events posted while these are handled wait for the next take.
    std::vector<Entry> take() {
        if (!posted_.load(std::memory_order_acquire)) return {};  // most frames: nothing, and no lock
        std::lock_guard lock(mutex_);
        posted_.store(false, std::memory_order_relaxed);
        return std::exchange(entries_, {});
    }

private:
    std::mutex mutex_;
    std::vector<Entry> entries_;
    std::atomic<bool> posted_{false};  // entries_ is not empty
};

}  // namespace cr::ads
