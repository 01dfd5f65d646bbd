/*
 * Parses a language file in two passes over one JSON object: the first fills the eight fixed
 * captions, the second collects every string member by key. Problems are gathered as lines for the
 * caller to log, and a bad member does not stop the rest.
 */
#include "ui/langs.h"

#include <algorithm>
#include <iterator>


#include "platform/file_text.h"
#include "platform/json.h"

namespace game {

LangsParse parseLangs(std::string_view text) {
    LangsParse out;
    nlohmann::json j;
    if (auto problem = cr::parseJsonText(text, j)) {
        out.problems.push_back(*problem);
        return out;
    }
    if (!j.is_object()) {
        out.problems.push_back("not a JSON object");
        return out;
    }
    Langs texts;
    const std::pair<const char*, std::string Langs::*> members[] = {
        {"menu", &Langs::menu},           {"settings", &Langs::settings},     {"lang", &Langs::lang},
        {"play", &Langs::play},           {"MusicTrue", &Langs::MusicTrue},   {"MusicFalse", &Langs::MusicFalse},
        {"SoundTrue", &Langs::SoundTrue}, {"SoundFalse", &Langs::SoundFalse},
    };
    for (const auto& [key, field] : members) {
        auto it = j.find(key);
        if (it == j.end()) continue;
        if (it->is_string())
            texts.*field = it->get<std::string>();
        else
            out.problems.push_back(std::string("member \"") + key + "\" is not a string; left empty");
    }
    // A caption of the wrong kind was reported by the first pass, so it is skipped here: with
    // "play": 5 and "hud": 7, this loop reports only "hud".
    for (const auto& item : j.items()) {
        const std::string& key = item.key();
        if (item.value().is_string())
            out.all[key] = item.value().get<std::string>();
        else if (std::none_of(std::begin(members), std::end(members), [&](const auto& m) { return key == m.first; }))
            out.problems.push_back("member \"" + key + "\" is not a string; left out");
    }
    // Set only here, so the early returns leave it empty, which tells the caller to keep its old
    // texts.
    out.texts = std::move(texts);
    return out;
}

}  // namespace game
