#pragma once
// Fingers get pointer ids 1, 2, 3... (the mouse is 0), the lowest free one on touch-down, freed on lift,
// so each finger presses its own on-screen button.
#include <cstdint>
#include <map>
#include <optional>

namespace cr {

class PointerIds {
public:
    int down(int64_t finger) {
        if (auto it = ids_.find(finger); it != ids_.end()) return it->second;
        int id = 1;
        for (bool taken = true; taken; ++id) {
            taken = false;
            for (auto& [f, used] : ids_) taken = taken || used == id;
            if (!taken) break;
        }
        ids_[finger] = id;
        return id;
    }
    std::optional<int> find(int64_t finger) const {
        auto it = ids_.find(finger);
        return it == ids_.end() ? std::nullopt : std::optional<int>(it->second);
    }
    std::optional<int> up(int64_t finger) {
        auto id = find(finger);
        ids_.erase(finger);
        return id;
    }
    void clear() { ids_.clear(); }

private:
    std::map<int64_t, int> ids_;
};

}  // namespace cr
