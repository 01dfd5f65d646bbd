#pragma once
// Langs: the menu captions of one language, as a language file (assets/Languages/CODE.json) holds them:
// a JSON object with these eight string members. Members the file lacks stay empty. Every other string
// member is one more text of the game by its key (the format is in assets/Languages/README.md).
#include <map>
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

    bool operator==(const Langs&) const = default;
};

struct LangsParse {
    std::optional<Langs> texts;         // empty when the text is not a JSON object
    std::map<std::string, std::string> all;  // every string member by its key, the eight captions included
    std::vector<std::string> problems;  // one line per member of the wrong kind, or why nothing was read
};

LangsParse parseLangs(std::string_view json);

}  // namespace game
