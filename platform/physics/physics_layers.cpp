/*
 * Turns the JSON file of collision layers into a table of names and bit masks. A table starts with
 * every pair colliding and parsing only clears bits, so a layer the file does not mention keeps
 * its collisions. Parsing throws at the first malformed entry. Loading catches that, logs it and
 * returns a fresh default table, so a caller never sees one that is half filled in.
 */
#include "platform/physics/physics_layers.h"

#include <cerrno>

#include "platform/asset_source.h"
#include "platform/file_text.h"
#include "platform/runtime.h"

namespace cr {

// Returns -1 for an unknown name. Unnamed layers hold empty strings, so without the empty test a
// lookup of "" would return the first unnamed layer.
int LayerTable::named(std::string_view name) const {
    for (int i = 0; i < kLayerCount; ++i)
        if (!names[i].empty() && names[i] == name) return i;
    return -1;
}

LayerTable parseLayerTable(const nlohmann::json& j) {
    if (!j.is_object()) throw FieldError("the file must hold a JSON object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "layers" && it.key() != "ignore" && it.key() != "comment")
            throw FieldError("unknown key \"" + it.key() + "\"");
    LayerTable table;
    // Names are read before "ignore", whatever their order in the file, because the pairs look
    // names up in the table.
    if (auto layers = j.find("layers"); layers != j.end()) {
        if (!layers->is_object()) throw FieldError("\"layers\" must map names to layer numbers");
        for (auto it = layers->begin(); it != layers->end(); ++it) {
            if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() >= kLayerCount)
                throw FieldError("layer \"" + it.key() + "\" must be a whole number from 0 to 31");
            if (it.key().empty()) throw FieldError("a layer name must not be empty");
            auto& slot = table.names[it->get<int>()];
            // Two names for one number are refused, since a slot has room for one name.
            if (!slot.empty()) throw FieldError("layer " + std::to_string(it->get<int>()) + " is named twice");
            slot = it.key();
        }
    }
    auto layerOf = [&](const nlohmann::json& v) {
        if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < kLayerCount) return v.get<int>();
        if (v.is_string()) {
            const int n = table.named(v.get<std::string>());
            if (n >= 0) return n;
            throw FieldError("\"ignore\" names an unknown layer \"" + v.get<std::string>() + "\"");
        }
        throw FieldError("\"ignore\" pairs hold layer names or numbers 0 to 31");
    };
    if (auto ignore = j.find("ignore"); ignore != j.end()) {
        if (!ignore->is_array()) throw FieldError("\"ignore\" must be a list of [layer, layer] pairs");
        for (const auto& pair : *ignore) {
            if (!pair.is_array() || pair.size() != 2) throw FieldError("\"ignore\" entries must be [layer, layer]");
            const int a = layerOf(pair[0]), b = layerOf(pair[1]);
            // Both masks are cleared so that collide(a, b) and collide(b, a) agree. With Car as
            // layer 8, the pair ["Car", 13] clears bit 13 of collides[8] and bit 8 of
            // collides[13].
            table.collides[a] &= ~(1u << b);
            table.collides[b] &= ~(1u << a);
        }
    }
    return table;
}

LayerTable loadLayerTable(Runtime& runtime) {
    const std::string file = std::string("assets/") + kLayerTableFile;
    const FileText read = runtime.assets().read(kLayerTableFile);
    if (!read.text && read.errorNumber == ENOENT) {
        runtime.log().write("error: " + file + " is missing: every collision layer collides with every other");
        return {};
    }
    nlohmann::json j;
    if (auto problem = read.text ? parseJsonText(*read.text, j) : std::optional<std::string>("cannot be read: " + read.error)) {
        runtime.log().write("error: " + file + " " + *problem + ": every collision layer collides with every other");
        return {};
    }
    try {
        return parseLayerTable(j);
    } catch (const FieldError& e) {
        runtime.log().write("error: " + file + ": " + e.what() + ": every collision layer collides with every other");
        return {};
    }
}

}  // namespace cr
