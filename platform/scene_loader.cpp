/*
 * Turns JSON scene data into live objects and components. buildScene walks the "objects" list and
 * instantiateTemplate wraps one template name as a use; both hand the work to a Builder that
 * recurses through children and nested templates. Plain entries create an object, then apply its
 * keys, components and children, while template uses first merge their overrides into a copy of
 * the template's JSON and build that. References are resolved in finish(), which has to come after
 * the last build. Problems in the data travel as BuildError and become a LoadResult or a log line.
 */
#include "platform/scene_loader.h"

#include <algorithm>
#include <cerrno>
#include <vector>
#include <unordered_map>

#include "platform/asset_source.h"
#include "platform/field_codec.h"
#include "platform/file_text.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {

// Holds lifecycle steps back while objects are built from data.
struct SceneBuildAccess {
    using Scope = Scene::BuildScope;
};
namespace {

// Depth counts templates inside templates, not children. A scene's own entries are at depth 0 and
// a template's contents one deeper, so uses at depths 0 to 15 build and one at 16 is refused. That
// also ends the recursion of a template that uses itself.
constexpr int kMaxTemplateDepth = 16;
// Objects nested deeper than this are refused: the loader recurses once per level, and no scene needs more.
constexpr int kMaxChildDepth = 48;

// Carries a finished message with its location. FieldError and Json exceptions met while setting
// fields are converted to it, because the two entry functions catch only this type.
struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Serves one load: the template cache, the nesting count and the context with its waiting
// references are shared by every object built through it. Call build for each root entry, then
// finish once.
class Builder {
public:
    Builder(Runtime& runtime, Scene& scene) : runtime_(runtime), scene_(scene), ctx_(runtime, scene, nullptr, true) {}

    // Builds one entry and everything below it, and returns its object. A null parent makes a
    // root. The file is used for messages, and depth is passed on unchanged to children of the
    // same file.
    GameObject& build(const Json& node, GameObject* parent, const std::string& file, int depth) {
        if (!node.is_object()) fail(file, "an object entry", "expected a JSON object");
        // Tested before the count goes up, so 48 entries may be open at once and the 49th is
        // refused. A template use counts twice while its template is being built: once for the use
        // and once for the template's root entry.
        if (nesting_ >= kMaxChildDepth)
            fail(file, parent ? label(*parent) : "an object entry",
                 "objects nest more than " + std::to_string(kMaxChildDepth) + " levels deep");
        // A destructor lowers the count, so it is right again after the early return for templates
        // and after an exception.
        struct Nest {
            int& n;
            explicit Nest(int& n) : n(++n) {}
            ~Nest() { --n; }
        } nest(nesting_);
        // Has to come before the key check below: a use may carry "template" and "set", and may
        // leave out "name" because the template supplies one.
        if (node.contains("template")) return buildFromTemplate(node, parent, file, depth);
        checkKeys(node, file, {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"});
        const auto nameIt = node.find("name");
        if (nameIt == node.end() || !nameIt->is_string()) fail(file, "an object entry", "every object needs a \"name\" string");
        GameObject& object = scene_.createObject(nameIt->get<std::string>(), parent);
        applyObjectKeys(object, node, file);
        if (auto it = node.find("components"); it != node.end()) {
            if (!it->is_array()) fail(file, label(object), "\"components\" must be a list");
            for (const auto& entry : *it) addComponent(object, entry, file);
        }
        buildChildren(object, node, file, depth);
        return object;
    }

    // A reference may point at an object that is built later, so waiting ones are resolved only
    // when all objects exist.
    void finish() {
        try {
            ctx_.resolveDeferred();
        } catch (const FieldError& e) {
            throw BuildError(e.what());
        }
    }

private:
    [[noreturn]] static void fail(const std::string& file, const std::string& where, const std::string& what) {
        throw BuildError(file + ": " + where + ": " + what);
    }
    static std::string label(const GameObject& o) { return "object '" + o.path() + "'"; }

    // Refuses a misspelt key instead of ignoring it. "comment" is accepted on every entry. It runs
    // before the object exists, so the message takes the name from the data.
    static void checkKeys(const Json& node, const std::string& file, std::initializer_list<const char*> allowed) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            bool known = it.key() == "comment";
            for (const char* a : allowed) known = known || it.key() == a;
            if (!known) {
                const std::string who = node.contains("name") && node["name"].is_string()
                                            ? "object '" + node["name"].get<std::string>() + "'"
                                            : std::string("an object entry");
                fail(file, who, "unknown key \"" + it.key() + "\"");
            }
        }
    }

    // Runs once for a plain entry, and for a template use again on the finished object with the
    // use's own keys. Only keys that are present call a setter, so whatever the use leaves out
    // keeps the template's value.
    void applyObjectKeys(GameObject& object, const Json& node, const std::string& file) {
        ctx_.setBase(&object);
        // The variable's type picks the codec, so an int is read with FieldCodec<int>. False means
        // the key is absent; a bad value does not return but throws with the key's name.
        auto read = [&](const char* key, auto& value) {
            auto it = node.find(key);
            if (it == node.end()) return false;
            try {
                FieldCodec<std::decay_t<decltype(value)>>::fromJson(value, *it, ctx_);
            } catch (const FieldError& e) {
                fail(file, label(object), std::string("\"") + key + "\": " + e.what());
            }
            return true;
        };
        if (auto it = node.find("name"); it != node.end() && it->is_string()) object.setName(it->get<std::string>());
        std::string tag;
        if (read("tag", tag)) object.setTag(tag);
        int layer = 0;
        if (read("layer", layer)) {
            if (layer < 0 || layer > 31) fail(file, label(object), "\"layer\" must be 0 to 31");
            object.setLayer(layer);
        }
        bool active = true;
        if (read("active", active)) object.setActive(active);
        Vec3 position = object.localPosition();
        if (read("position", position)) object.setLocalPosition(position);
        float rotation = 0;
        if (read("rotation", rotation)) object.setLocalRotation(rotation);
        Vec2 scale{1, 1};
        if (read("scale", scale)) object.setLocalScale(scale);
    }

    // The component is attached before its fields are set; the caller's build scope holds
    // lifecycle steps back meanwhile.
    void addComponent(GameObject& object, const Json& entry, const std::string& file) {
        if (!entry.is_object()) fail(file, label(object), "a component entry must be a JSON object");
        auto typeIt = entry.find("type");
        if (typeIt == entry.end() || !typeIt->is_string()) fail(file, label(object), "a component entry needs a \"type\"");
        const std::string typeName = typeIt->get<std::string>();
        const TypeInfo* type = runtime_.registry().find(typeName);
        if (!type) fail(file, label(object), "unknown component type \"" + typeName + "\"");
        auto component = type->create();
        object.attach(component);
        // "type" and "enabled" belong to the entry itself and are handled here. Every other key
        // except "comment" must be a registered field of the type, or the load fails.
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            if (it.key() == "type" || it.key() == "comment") continue;
            if (it.key() == "enabled") {  // every component can start switched off
                if (!it->is_boolean()) fail(file, label(object) + ": " + typeName + ".enabled", "expected true or false");
                component->setEnabled(it->get<bool>());
                continue;
            }
            setField(object, *component, *type, it.key(), it.value(), file);
        }
    }

    void setField(GameObject& object, Component& component, const TypeInfo& type, const std::string& fieldName,
                  const Json& value, const std::string& file) {
        const FieldInfo* field = type.field(fieldName);
        const std::string where = label(object) + ": " + type.name + "." + fieldName;
        if (!field) fail(file, where, "unknown field");
        if (!field->settable || !field->set) fail(file, where, "this field is filled by the game and cannot be set");
        // The context is shared by the whole build, so base and location are set anew for each
        // field. finish() adds no location of its own to an error, which is why the full place is
        // handed over here.
        ctx_.setBase(&object);
        ctx_.setWhere(file + ": " + where);
        try {
            // The setter can fail with a FieldError or with the JSON library's own exception, for
            // example on a value of the wrong type. Both get the same location.
            field->set(component, value, ctx_);
        } catch (const FieldError& e) {
            fail(file, where, e.what());
        } catch (const Json::exception& e) {
            fail(file, where, e.what());
        }
    }

    void buildChildren(GameObject& object, const Json& node, const std::string& file, int depth) {
        auto it = node.find("children");
        if (it == node.end()) return;
        if (!it->is_array()) fail(file, label(object), "\"children\" must be a list");
        for (const auto& child : *it) build(child, &object, file, depth);
    }

    // The order matters: copy the template, merge "set", build the copy, then apply the use's own
    // keys, components and children on top. Errors inside the template are reported under its
    // file, those of the use under the using file.
    GameObject& buildFromTemplate(const Json& node, GameObject* parent, const std::string& file, int depth) {
        checkKeys(node, file, {"template", "name", "tag", "layer", "active", "position", "rotation", "scale",
                               "components", "children", "set"});
        if (depth >= kMaxTemplateDepth) fail(file, "template use", "templates nest too deeply (a template uses itself?)");
        if (!node["template"].is_string()) fail(file, "template use", "\"template\" must be a template name");
        TemplateName name{node["template"].get<std::string>()};
        const std::string templateFile = "assets/" + name.path();
        // The overrides go into copies of the data before anything is built, so every field is set once and no
        // reference waiting to be resolved can point at a value that an override replaces later.
        Json templateData = loadTemplate(name, file);
        // The use's additions are copied into an object shaped like an entry, so mergeInto can
        // search them for override targets just as it searches the template.
        Json own = Json::object();
        for (const char* key : {"components", "children"})
            if (auto it = node.find(key); it != node.end()) own[key] = *it;
        bool overridden = false;
        if (auto it = node.find("set"); it != node.end()) {
            if (!it->is_object()) fail(file, "template use", "\"set\" must map \"path/Type.field\" to values");
            for (auto s = it->begin(); s != it->end(); ++s) mergeOverride(templateData, own, s.key(), s.value(), file, depth);
            // Kept for the message only: a failure under the template's file name may really come
            // from a value this use put there.
            overridden = !it->empty();
        }
        GameObject* built = nullptr;
        try {
            built = &build(templateData, parent, templateFile, depth + 1);
        } catch (const BuildError& e) {
            if (!overridden) throw;
            throw BuildError(std::string(e.what()) + " (with the \"set\" of a use in " + file + ")");
        }
        GameObject& object = *built;
        // Applied after the template's keys, so they win: with "layer" 2 in the template and 5 in
        // the use, the object ends on 5.
        applyObjectKeys(object, node, file);
        // Reads from own and not from node, because overrides may have changed these entries.
        if (auto it = own.find("components"); it != own.end()) {
            if (!it->is_array()) fail(file, label(object), "\"components\" must be a list");
            for (const auto& entry : *it) addComponent(object, entry, file);
        }
        buildChildren(object, own, file, depth);
        return object;
    }

    // "Child/Sub/Type.field" or "Type.field" on the template's root object: written into the template's data
    // (or into what the use adds itself) before it is built.
    void mergeOverride(Json& templateData, Json& own, const std::string& key, const Json& value, const std::string& file,
                       int depth) {
        // For "Body/Arm/Sprite.color" the last slash gives the path "Body/Arm", and the first dot
        // after it gives type "Sprite" and field "color". Without a slash the path is empty and
        // means the root object.
        const size_t slash = key.rfind('/');
        const std::string objectPath = slash == std::string::npos ? "" : key.substr(0, slash);
        const std::string typeField = slash == std::string::npos ? key : key.substr(slash + 1);
        const size_t dot = typeField.find('.');
        const std::string where = "override \"" + key + "\"";
        if (dot == std::string::npos) fail(file, "template use", where + " must name Type.field");
        const std::string typeName = typeField.substr(0, dot), fieldName = typeField.substr(dot + 1);
        // Type and field are checked before the path is searched, so a misspelling is reported as
        // such and not as a missing object.
        const TypeInfo* type = runtime_.registry().find(typeName);
        if (!type) fail(file, "template use", where + ": unknown component type \"" + typeName + "\"");
        const FieldInfo* field = type->field(fieldName);
        if (!field) fail(file, "template use", where + ": unknown field");
        if (!field->settable || !field->set) fail(file, "template use", where + ": this field is filled by the game and cannot be set");
        std::vector<std::string> segments;
        // Splits the path at slashes. Empty parts after the first and "." are skipped, so "A//./B"
        // gives A and B. The segments therefore never hold an empty string, which mergeInto relies
        // on when comparing names.
        for (size_t at = 0; at <= objectPath.size() && !objectPath.empty();) {
            const size_t next = std::min(objectPath.find('/', at), objectPath.size());
            const std::string part = objectPath.substr(at, next - at);
            if (part == ".." || (part.empty() && at == 0))
                fail(file, "template use", where + ": the path must stay inside the template");
            if (!part.empty() && part != ".") segments.push_back(part);
            at = next + 1;
        }
        std::string missing;
        // The template is searched first, so it wins when both it and the use's additions have a
        // match. If neither does, the message gives the reason found in the template.
        if (mergeInto(templateData, segments, 0, typeName, fieldName, value, depth, missing)) return;
        // Not in the template: perhaps a component or child the use adds itself.
        std::string missingOwn;
        if (mergeInto(own, segments, 0, typeName, fieldName, value, depth, missingOwn)) return;
        fail(file, "template use", where + ": " + missing);
    }

    // Finds the entry at segments[i..] below `node` and sets Type.field there. A template use on the way takes
    // the rest of the path into its own "set", where its build resolves it the same way.
    bool mergeInto(Json& node, const std::vector<std::string>& segments, size_t i, const std::string& typeName,
                   const std::string& fieldName, const Json& value, int depth, std::string& missing) {
        if (!node.is_object()) {
            missing = "no object at that path";
            return false;
        }
        if (node.contains("template")) {
            std::string rest;
            // With segments A and B and i at 1, the key becomes "B/Type.field"; with none left it
            // is just "Type.field".
            for (size_t k = i; k < segments.size(); ++k) rest += segments[k] + "/";
            Json& set = node["set"];
            if (set.is_null()) set = Json::object();
            if (!set.is_object()) {
                missing = "the template use there has a \"set\" that is not an object";
                return false;
            }
            // Replaces an equal key already in the nested "set", so the outer use wins over the
            // inner one. Success here means handed on: whether the path exists is checked when
            // that use is built.
            set[rest + typeName + "." + fieldName] = value;
            return true;
        }
        // The path is used up, so this entry is the target. The first component of the type takes
        // the value; a second one of the same type cannot be reached by an override.
        if (i == segments.size()) {
            auto components = node.find("components");
            if (components != node.end() && components->is_array())
                for (auto& entry : *components)
                    if (entry.is_object() && entry.value("type", Json()) == typeName) {
                        entry[fieldName] = value;
                        return true;
                    }
            missing = "the object has no " + typeName;
            return false;
        }
        // The first child with the name is followed and its result is final; later siblings of the
        // same name are not tried.
        auto children = node.find("children");
        if (children != node.end() && children->is_array())
            for (auto& child : *children)
                if (entryName(child, depth) == segments[i])
                    return mergeInto(child, segments, i + 1, typeName, fieldName, value, depth, missing);
        missing = "no object named '" + segments[i] + "' there";
        return false;
    }

    // The name an entry's object will have: its own "name", or that of the template it uses.
    std::string entryName(const Json& entry, int depth) {
        // An empty result means no usable name. It matches no segment, so the search passes over
        // such an entry.
        if (!entry.is_object()) return {};
        if (auto it = entry.find("name"); it != entry.end() && it->is_string()) return it->get<std::string>();
        auto use = entry.find("template");
        if (use == entry.end() || !use->is_string() || depth >= kMaxTemplateDepth) return {};
        try {
            return entryName(loadTemplate(TemplateName{use->get<std::string>()}, "template use"), depth + 1);
        } catch (const BuildError&) {
            return {};  // the build itself reports the broken template
        }
    }

    const Json& loadTemplate(const TemplateName& name, const std::string& usedIn) {
        // Each template is read and parsed once per Builder. The cached data must stay as parsed,
        // so it is returned const and buildFromTemplate merges into a copy. Adding templates does
        // not invalidate earlier references, since unordered_map leaves its elements in place.
        auto it = templates_.find(name.name);
        if (it != templates_.end()) return it->second;
        // Refuses ".." anywhere in the name, even inside a longer part such as "a..b".
        if (name.name.find("..") != std::string::npos || name.name.starts_with('/'))
            fail(usedIn, "template use", "template name '" + name.name + "' leaves the templates folder");
        const FileText read = runtime_.assets().read(name.path());
        // A missing file is blamed on the place that uses the template; other read errors and bad
        // JSON are blamed on the template file itself.
        if (!read.text && read.errorNumber == ENOENT) fail(usedIn, "template use", "missing template '" + name.name + "'");
        if (!read.text) fail("assets/" + name.path(), "the file", "cannot be read (" + read.error + ")");
        Json parsed;
        if (auto problem = parseJsonText(*read.text, parsed)) fail("assets/" + name.path(), "the file", "is " + *problem);
        return templates_.emplace(name.name, std::move(parsed)).first->second;
    }

    Runtime& runtime_;
    Scene& scene_;
    LoadContext ctx_;
    std::unordered_map<std::string, Json> templates_;
    int nesting_ = 0;  // objects being built, one inside the other
};

}  // namespace

// Reports bad data through the result instead of throwing. The build scope is opened outside the
// try block, so it lasts until the function returns, on failure too.
LoadResult buildScene(Runtime& runtime, Scene& scene, const Json& sceneJson, const std::string& file) {
    SceneBuildAccess::Scope building(scene);
    try {
        if (!sceneJson.is_object()) throw BuildError(file + ": the file must hold a JSON object");
        for (auto it = sceneJson.begin(); it != sceneJson.end(); ++it)
            if (it.key() != "objects" && it.key() != "comment")
                throw BuildError(file + ": unknown top-level key \"" + it.key() + "\"");
        auto objects = sceneJson.find("objects");
        if (objects == sceneJson.end() || !objects->is_array())
            throw BuildError(file + ": needs an \"objects\" list");
        Builder builder(runtime, scene);
        for (const auto& node : *objects) builder.build(node, nullptr, file, 0);
        builder.finish();
    } catch (const BuildError& e) {
        return {false, e.what()};
    }
    return {};
}

// Returns null after logging when the template cannot be built. The parent may be null.
GameObject* instantiateTemplate(Scene& scene, const TemplateName& name, Vec3 position, GameObject* parent) {
    Runtime& runtime = scene.runtime();
    GameObject* made = nullptr;
    {
        // The inner block exists to end this scope before refreshLive is called below; until then
        // lifecycle steps are held back.
        SceneBuildAccess::Scope building(scene);
        try {
            Builder builder(runtime, scene);
            // Wrapping the name as a one-key template use sends it through the same checks and
            // cache as scene data. "instantiate" takes the place of a file name in messages.
            made = &builder.build(Json{{"template", name.name}}, parent, "instantiate", 0);
            // Comes after the build, so the requested position replaces the one from the template.
            made->setPosition(position);
            builder.finish();
        } catch (const BuildError& e) {
            runtime.log().write(std::string("error: cannot copy template: ") + e.what());
            // made is set only once build has returned, so this handles a failure in finish: the
            // copy is complete but a reference in it could not be resolved.
            if (made) scene.destroy(*made);
            return nullptr;
        }
    }
    made->refreshLive();  // creation steps now, start-up before the next frame step
    return made;
}

}  // namespace cr
