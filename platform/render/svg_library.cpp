/*
 * Loads SVG text on first request and finds its size by scanning the root tag as plain text. The
 * size comes from the viewBox, else from width and height. Results, failures included, stay in a
 * map, so later requests for the same name do no reading or parsing.
 */
#include "platform/render/svg_library.h"

#include <cstdlib>
#include <sstream>
#include <string_view>

#include "platform/asset_source.h"
#include "platform/file_text.h"
#include "platform/runtime.h"

namespace cr {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The value of attribute `name` within the root <svg ...> tag, or empty. A plain scan, one pass over the tag:
// file text must never decide how deep a matcher recurses.
std::string attribute(const std::string& tag, const char* name) {
    const std::string_view key(name);
    for (size_t at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
        // Whitespace must come before the name: looking for width in stroke-width="2" width="40"
        // passes over the first hit and returns 40.
        if (at == 0 || !isSpace(tag[at - 1])) continue;
        size_t i = at + key.size();
        while (i < tag.size() && isSpace(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && isSpace(tag[i])) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const size_t begin = i + 1;
        const size_t end = tag.find_first_of("\"'", begin);
        if (end == std::string::npos) continue;
        return tag.substr(begin, end - begin);
    }
    return {};
}

// "120", "120px", "120.5" → 120.5; units other than px (or none) are refused.
bool length(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    // strtof leaves end at the first character it did not use: "50%" leaves "%" and is refused,
    // while for "px" nothing is converted and end stays at the start.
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
    // Stream extraction splits on whitespace, so "0,0,64,32" has to become "0 0 64 32" first.
    for (char& c : viewBox)
        if (c == ',') c = ' ';
    std::istringstream box(viewBox);
    float x, y, w, h;
    // w and h are compared only after all four reads succeed; a missing or short viewBox falls
    // through to the attributes.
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
    // Each SvgFile sits behind a unique_ptr, so references already handed out stay good when the
    // map grows.
    auto& slot = files_[sprite.name];
    if (slot) return *slot;
    // The slot is filled before reading, so a failed file is remembered and not tried or logged
    // again.
    slot = std::make_unique<SvgFile>();
    const std::string name = sprite.path();
    FileText read = sprite.empty() ? FileText{} : runtime_.assets().read(name);
    if (sprite.empty()) {
        slot->error = "no sprite named";
    } else if (!read.text) {
        slot->error = "assets/" + name + " cannot be read (" + read.error + ")";
    } else {
        slot->text = std::move(*read.text);
        if (!parseSvgSize(slot->text, slot->size))
            slot->error = "assets/" + name + " has no viewBox or width and height";
        else
            slot->ok = true;
    }
    // An empty sprite name gets an error text but no log line.
    if (!slot->ok && !sprite.empty()) runtime_.log().write("error: sprite " + slot->error + "; it is not drawn");
    return *slot;
}

SvgLibrary& svgLibrary(GameContext& runtime) {
    struct Holder {
        std::unique_ptr<SvgLibrary> library;
    };
    auto& holder = runtime.shared<Holder>();
    if (!holder.library) holder.library = std::make_unique<SvgLibrary>(Runtime::of(runtime));
    return *holder.library;
}

}  // namespace cr
