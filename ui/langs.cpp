#include "ui/langs.h"

#include <nlohmann/json.hpp>

namespace game {

LangsParse parseLangs(std::string_view text) {
    LangsParse out;
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        out.problems.push_back("not valid JSON");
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
        {"campaignComplete", &Langs::campaignComplete},
    };
    for (const auto& [key, field] : members) {
        auto it = j.find(key);
        if (it == j.end()) continue;
        if (it->is_string())
            texts.*field = it->get<std::string>();
        else
            out.problems.push_back(std::string("member \"") + key + "\" is not a string; left empty");
    }
    out.texts = std::move(texts);
    return out;
}

std::string campaignCompleteText(const Langs& texts) {
    return texts.campaignComplete.empty() ? "Кампания пройдена!" : texts.campaignComplete;
}

}  // namespace game
