#pragma once
// What a field needs while it is being set from data: the scene to resolve object paths in, the object
// the component sits on (relative paths start there) and a check for asset files. References are
// resolved once every object of the file exists, so they may point forward.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cr {

class Runtime;
class Scene;
class GameObject;

// A value that does not fit its field. The message says what was expected; the loader adds where.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class LoadContext {
public:
    LoadContext(Runtime& runtime, Scene& scene, GameObject* base, bool deferReferences)
        : runtime_(runtime), scene_(scene), base_(base), defer_(deferReferences) {}

    Runtime& runtime() const { return runtime_; }
    Scene& scene() const { return scene_; }
    GameObject* base() const { return base_; }
    void setBase(GameObject* base) { base_ = base; }
    // Where the value being read sits, for error messages ("object 'Car', PlayerMove.cam").
    void setWhere(std::string where) { where_ = std::move(where); }
    const std::string& where() const { return where_; }

    // Resolves an object path now or after the file is built; `assign` may throw FieldError.
    void resolveObject(const std::string& path, std::function<void(GameObject*)> assign);
    // Throws FieldError unless the asset file exists.
    void requireAsset(const std::string& assetPath) const;
    // Runs the deferred resolutions; throws FieldError (with its location in the message) on the first failure.
    void resolveDeferred();

private:
    struct Pending {
        std::string path;
        GameObject* base;
        std::string where;
        std::function<void(GameObject*)> assign;
    };
    void resolveOne(const Pending& p);

    Runtime& runtime_;
    Scene& scene_;
    GameObject* base_;
    bool defer_;
    std::string where_;
    std::vector<Pending> pending_;
};

}  // namespace cr
