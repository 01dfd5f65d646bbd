#include "platform/render/svg_library.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/runtime.h"

namespace cr {
namespace {

// The value of attribute `name` within the root <svg ...> tag, or empty.
std::string attribute(const std::string& tag, const char* name) {
    const std::regex pattern(std::string("[\\s]") + name + "\\s*=\\s*[\"']([^\"']*)[\"']");
    std::smatch m;
    return std::regex_search(tag, m, pattern) ? m[1].str() : std::string();
}

// "120", "120px", "120.5" → 120.5; units other than px (or none) are refused.
bool length(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    const std::string unit(end);
    return end != text.c_str() && (unit.empty() || unit == "px") && out > 0;
}

}  // namespace

bool parseSvgSize(const std::string& text, Vec2& size) {
    const size_t open = text.find("<svg");
    if (open == std::string::npos) return false;
    const size_t close = text.find('>', open);
    if (close == std::string::npos) return false;
    const std::string tag = text.substr(open, close - open);
    std::string viewBox = attribute(tag, "viewBox");
    for (char& c : viewBox)
        if (c == ',') c = ' ';
    std::istringstream box(viewBox);
    float x, y, w, h;
    if (box >> x >> y >> w >> h && w > 0 && h > 0) {
        size = {w, h};
        return true;
    }
    if (length(attribute(tag, "width"), w) && length(attribute(tag, "height"), h)) {
        size = {w, h};
        return true;
    }
    return false;
}

const SvgFile& SvgLibrary::get(const SpriteName& sprite) {
    auto& slot = files_[sprite.name];
    if (slot) return *slot;
    slot = std::make_unique<SvgFile>();
    const std::string name = sprite.path();
    std::ifstream in(runtime_.assetPath(name), std::ios::binary);
    if (sprite.empty()) {
        slot->error = "no sprite named";
    } else if (!in) {
        slot->error = "assets/" + name + " cannot be read";
    } else {
        std::stringstream text;
        text << in.rdbuf();
        slot->text = text.str();
        if (!parseSvgSize(slot->text, slot->size))
            slot->error = "assets/" + name + " has no viewBox or width and height";
        else
            slot->ok = true;
    }
    if (!slot->ok && !sprite.empty()) runtime_.log().write("error: sprite " + slot->error + "; it is not drawn");
    return *slot;
}

SvgLibrary& svgLibrary(Runtime& runtime) {
    struct Holder {
        std::unique_ptr<SvgLibrary> library;
    };
    auto& holder = runtime.shared<Holder>();
    if (!holder.library) holder.library = std::make_unique<SvgLibrary>(runtime);
    return *holder.library;
}

}  // namespace cr
