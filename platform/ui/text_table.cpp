/*
 * Looks up texts by key for the current language and fills named slots in them. Replacing the
 * table raises its version, and TextKey::apply compares that number with the one it last showed,
 * so a label is rewritten only after a replacement.
 */
#include "platform/ui/text_table.h"

#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/ui/graphics.h"

namespace cr {

void TextTable::replace(std::string language, std::map<std::string, std::string> texts) {
    language_ = std::move(language);
    texts_ = std::move(texts);
    ++version_;
}

// The pointer leads into texts_, so it must not be kept across a replace().
const std::string* TextTable::find(const std::string& key) const {
    auto it = texts_.find(key);
    return it == texts_.end() ? nullptr : &it->second;
}

std::string TextTable::get(const std::string& key, const std::string& fallback) const {
    const std::string* text = find(key);
    return text ? *text : fallback;
}

TextTable& textTable(GameContext& runtime) { return runtime.shared<TextTable>(); }

std::string fillText(std::string pattern, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, value] : values) {
        const std::string slot = "{" + name + "}";
        // The search goes on behind the inserted value, so a value that contains its own slot
        // cannot loop forever. "{n} of {max}" with n=3 and max=5 becomes "3 of 5".
        for (size_t at = pattern.find(slot); at != std::string::npos; at = pattern.find(slot, at + value.size()))
            pattern.replace(at, slot.size(), value);
    }
    return pattern;
}

std::string localText(GameContext& runtime, const std::string& key,
                      const std::vector<std::pair<std::string, std::string>>& values) {
    return fillText(textTable(runtime).get(key, key), values);
}

void TextKey::apply() {
    const TextTable& table = textTable(runtime());
    if (table.version() == shown_) return;
    // Noted before the lookup, so a missing key leaves the label's text alone and is not searched
    // again until the next replace().
    shown_ = table.version();
    if (const std::string* text = table.find(key))
        if (auto* label = object().getComponent<Text>()) label->setText(*text);
}

}  // namespace cr
