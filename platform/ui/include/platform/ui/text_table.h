#pragma once
// TextTable: the texts the player reads, by key, for the whole run. The game fills it from its language
// file; screens read it. A pattern may hold named slots "{name}" that fillText fills in.
// TextKey: a component that keeps the Text on its own object showing the table's text for `key`. While
// the table has no such key the label keeps the text the scene gave it.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"

namespace cr {

class GameContext;
class Runtime;

class TextTable {
public:
    // Replaces every text at once; `language` names where they came from ("ru_RU").
    void replace(std::string language, std::map<std::string, std::string> texts);
    const std::string* find(const std::string& key) const;
    // The text for key, or `fallback` when the table has none.
    std::string get(const std::string& key, const std::string& fallback = {}) const;
    const std::string& language() const { return language_; }
    // Grows with every replace, so a reader can tell that the texts changed.
    uint64_t version() const { return version_; }
    size_t size() const { return texts_.size(); }

private:
    std::string language_;
    std::map<std::string, std::string> texts_;
    uint64_t version_ = 0;
};

// The run's table (the same as runtime.shared<TextTable>()).
TextTable& textTable(GameContext& runtime);

// Fills each "{name}" in pattern with its value; slots with no value stay as they are.
std::string fillText(std::string pattern, const std::vector<std::pair<std::string, std::string>>& values);

// The table's text for key with its slots filled; the key itself when the table lacks it, so that a
// missing text shows where it belongs instead of leaving a blank.
std::string localText(GameContext& runtime, const std::string& key,
                      const std::vector<std::pair<std::string, std::string>>& values = {});

class TextKey : public Component {
public:
    std::string key;
    void onCreate() override { apply(); }
    void onStart() override { apply(); }
    // A panel shown mid-frame draws in that same frame: the text is set the moment it goes live.
    void onLiveChanged(bool live) override {
        if (live) apply();
    }
    void onFrame() override { apply(); }

private:
    void apply();
    uint64_t shown_ = 0;  // the table version last applied
};

}  // namespace cr
