#pragma once
// Langs: the texts of one language, as a language file (assets/Languages/CODE.json) holds them: a JSON
// object with these string members. Members the file lacks stay empty; others are ignored.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct Langs {
    std::string menu;
    std::string settings;
    std::string lang;
    std::string play;
    std::string MusicTrue;
    std::string MusicFalse;
    std::string SoundTrue;
    std::string SoundFalse;
    std::string campaignComplete;  // the carousel's last panel and the end panel after the last level

    bool operator==(const Langs&) const = default;
};

struct LangsParse {
    std::optional<Langs> texts;         // empty when the text is not a JSON object
    std::vector<std::string> problems;  // one line per member of the wrong kind, or why nothing was read
};

LangsParse parseLangs(std::string_view json);

// The campaign-complete text of `texts`, or the Russian one while no language file has been read.
std::string campaignCompleteText(const Langs& texts);

}  // namespace game
