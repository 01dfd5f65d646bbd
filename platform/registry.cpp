// The registry's non-template core: reading a field's value, lists, component references and operation
// arguments, so the builder's templates in registry.h compile without the JSON library.
#include "platform/registry.h"

#include <nlohmann/json.hpp>

#include "platform/field_codec.h"
#include "platform/load_context.h"

namespace cr {

// The value starts as JSON null, so a field whose write assigns nothing reads back as null.
Json FieldInfo::get(const Component& c) const {
    Json out;
    write(c, out);
    return out;
}

namespace field_form {

void writeList(std::size_t count, const std::function<void(std::size_t, Json&)>& element, Json& out) {
    out = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
        Json e;
        element(i, e);
        out.push_back(std::move(e));
    }
}

// Every check comes before resize, so a refused list leaves the target as it was: with length 2,
// [1, 2, 3] throws here. resize then runs ahead of the first element call, so element can count on
// its index having a place.
void readList(const Json& j, LoadContext& ctx, std::size_t length, const std::function<void(std::size_t)>& resize,
              const std::function<void(std::size_t, const Json&, LoadContext&)>& element) {
    if (length == kAnyLength) {
        if (!j.is_array()) throw FieldError("expected a list");
    } else if (!j.is_array() || j.size() != length) {
        throw FieldError("expected a list of " + std::to_string(length));
    }
    resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) element(i, j[i], ctx);
}

void writeObjectPath(const GameObject* object, Json& out) { out = object ? Json(object->path()) : Json(nullptr); }

// Null clears the reference at once. A path goes to resolveObject with a callback, so a missing
// component is reported when that callback runs. The callback owns bind and the type name, and
// keeps no reference to this call's arguments.
void readComponentRef(const Json& j, LoadContext& ctx, const std::type_info& type, const std::function<void()>& clear,
                      std::function<bool(GameObject*)> bind) {
    if (j.is_null()) {
        clear();
        return;
    }
    if (!j.is_string()) throw FieldError("expected an object path");
    const char* typeName = registeredTypeName(type, ctx);
    ctx.resolveObject(j.get<std::string>(), [bind = std::move(bind), typeName](GameObject* o) {
        if (!bind(o)) throw FieldError(std::string("the object has no ") + typeName);
    });
}

// A wrong JSON type throws the library's own exception here, not FieldError, and a fraction is cut
// off: 2.7 becomes 2.
int intArgument(const Json& a) { return a.get<int>(); }
bool boolArgument(const Json& a) { return a.get<bool>(); }
float floatArgument(const Json& a) { return a.get<float>(); }

}  // namespace field_form
}  // namespace cr
