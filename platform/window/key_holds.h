#pragma once
// One key name can be held by several things at once (the keyboard's Right arrow, the d-pad, the left
// stick). The UI hears "down" when the first of them presses it and "up" when the last lets go.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cr {

class KeyHolds {
public:
    // The change the UI must hear (true: down, false: up), or none.
    std::optional<bool> set(const std::string& key, const std::string& holder, bool down) {
        auto& holders = held_[key];
        const bool before = !holders.empty();
        if (down)
            holders.insert(holder);
        else
            holders.erase(holder);
        const bool after = !holders.empty();
        if (!after) held_.erase(key);
        if (before == after) return std::nullopt;
        return after;
    }
    // Lets go of everything held by holders whose name starts with `prefix` (a gamepad unplugged); the
    // keys that come up.
    std::vector<std::string> releaseHolderPrefix(const std::string& prefix) {
        std::vector<std::string> up;
        for (auto it = held_.begin(); it != held_.end();) {
            std::erase_if(it->second, [&](const std::string& h) { return h.starts_with(prefix); });
            if (it->second.empty()) {
                up.push_back(it->first);
                it = held_.erase(it);
            } else {
                ++it;
            }
        }
        return up;
    }
    // Forgets every hold (the UI has been told to let go of everything).
    void clear() { held_.clear(); }

private:
    std::map<std::string, std::set<std::string>> held_;
};

}  // namespace cr
