#include "platform/scene_loader.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/field_codec.h"
#include "platform/registry.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace cr {
namespace {

constexpr int kMaxTemplateDepth = 16;

struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Builder {
public:
    Builder(Runtime& runtime, Scene& scene) : runtime_(runtime), scene_(scene), ctx_(runtime, scene, nullptr, true) {}

    GameObject& build(const Json& node, GameObject* parent, const std::string& file, int depth) {
        if (!node.is_object()) fail(file, "an object entry", "expected a JSON object");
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

    void applyObjectKeys(GameObject& object, const Json& node, const std::string& file) {
        ctx_.setBase(&object);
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

    void addComponent(GameObject& object, const Json& entry, const std::string& file) {
        if (!entry.is_object()) fail(file, label(object), "a component entry must be a JSON object");
        auto typeIt = entry.find("type");
        if (typeIt == entry.end() || !typeIt->is_string()) fail(file, label(object), "a component entry needs a \"type\"");
        const std::string typeName = typeIt->get<std::string>();
        const TypeInfo* type = runtime_.registry().find(typeName);
        if (!type) fail(file, label(object), "unknown component type \"" + typeName + "\"");
        auto component = type->create();
        object.attach(component);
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
        ctx_.setBase(&object);
        ctx_.setWhere(file + ": " + where);
        try {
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

    GameObject& buildFromTemplate(const Json& node, GameObject* parent, const std::string& file, int depth) {
        checkKeys(node, file, {"template", "name", "tag", "layer", "active", "position", "rotation", "scale",
                               "components", "children", "set"});
        if (depth >= kMaxTemplateDepth) fail(file, "template use", "templates nest too deeply (a template uses itself?)");
        if (!node["template"].is_string()) fail(file, "template use", "\"template\" must be a template name");
        TemplateName name{node["template"].get<std::string>()};
        const std::string templateFile = "assets/" + name.path();
        const Json& templateSpec = loadTemplate(name, file);
        GameObject& object = build(templateSpec, parent, templateFile, depth + 1);
        applyObjectKeys(object, node, file);
        if (auto it = node.find("components"); it != node.end()) {
            if (!it->is_array()) fail(file, label(object), "\"components\" must be a list");
            for (const auto& entry : *it) addComponent(object, entry, file);
        }
        buildChildren(object, node, file, depth);
        if (auto it = node.find("set"); it != node.end()) {
            if (!it->is_object()) fail(file, label(object), "\"set\" must map \"path/Type.field\" to values");
            for (auto s = it->begin(); s != it->end(); ++s) applyOverride(object, s.key(), s.value(), file);
        }
        return object;
    }

    // "Child/Sub/Type.field" or "Type.field" on the template's root object.
    void applyOverride(GameObject& root, const std::string& key, const Json& value, const std::string& file) {
        const size_t slash = key.rfind('/');
        const std::string objectPath = slash == std::string::npos ? "." : key.substr(0, slash);
        const std::string typeField = slash == std::string::npos ? key : key.substr(slash + 1);
        const size_t dot = typeField.find('.');
        if (dot == std::string::npos) fail(file, label(root), "override \"" + key + "\" must name Type.field");
        GameObject* target = scene_.findPath(objectPath, &root);
        if (!target) fail(file, label(root), "override \"" + key + "\": no object at '" + objectPath + "'");
        const std::string typeName = typeField.substr(0, dot), fieldName = typeField.substr(dot + 1);
        for (auto& c : target->components())
            if (c->typeInfo() && c->typeInfo()->name == typeName) {
                setField(*target, *c, *c->typeInfo(), fieldName, value, file);
                return;
            }
        fail(file, label(*target), "override \"" + key + "\": the object has no " + typeName);
    }

    const Json& loadTemplate(const TemplateName& name, const std::string& usedIn) {
        auto it = templates_.find(name.name);
        if (it != templates_.end()) return it->second;
        if (name.name.find("..") != std::string::npos || name.name.starts_with('/'))
            fail(usedIn, "template use", "template name '" + name.name + "' leaves the templates folder");
        std::ifstream in(runtime_.assetPath(name.path()));
        if (!in) fail(usedIn, "template use", "missing template '" + name.name + "'");
        Json parsed = Json::parse(in, nullptr, false);
        if (parsed.is_discarded()) fail("assets/" + name.path(), "the file", "is not valid JSON");
        return templates_.emplace(name.name, std::move(parsed)).first->second;
    }

    Runtime& runtime_;
    Scene& scene_;
    LoadContext ctx_;
    std::unordered_map<std::string, Json> templates_;
};

}  // namespace

LoadResult buildScene(Runtime& runtime, Scene& scene, const Json& sceneJson, const std::string& file) {
    Scene::BuildScope building(scene);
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

GameObject* instantiateTemplate(Scene& scene, const TemplateName& name, Vec3 position, GameObject* parent) {
    Runtime& runtime = scene.runtime();
    GameObject* made = nullptr;
    {
        Scene::BuildScope building(scene);
        try {
            Builder builder(runtime, scene);
            made = &builder.build(Json{{"template", name.name}}, parent, "instantiate", 0);
            made->setPosition(position);
            builder.finish();
        } catch (const BuildError& e) {
            runtime.log().write(std::string("error: cannot copy template: ") + e.what());
            if (made) scene.destroy(*made);
            return nullptr;
        }
    }
    made->refreshLive();  // creation steps now, start-up before the next frame step
    return made;
}

}  // namespace cr
