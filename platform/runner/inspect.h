#pragma once
// Reaching components from outside the code, by the names the scene files use: "TYPE" is the first
// component of that type in the active scene, "OBJECT/TYPE" the first on the object of that name
// ("/Path/To/Object/TYPE" by path). Used by the headless runner's script actions and by tests.
#include <string>

#include <nlohmann/json.hpp>

namespace cr {

class Runtime;
class Component;
class Scene;

// Throw ScriptError (from script.h) with a readable message when something cannot be found or set.
Component& findComponentBySpec(Scene& scene, const std::string& target);
// "TYPE.FIELD.member..." → the value; "SaveLoad.json.money" reads into a record field.
nlohmann::json readField(Runtime& runtime, const std::string& typeDotField);
void writeField(Runtime& runtime, const std::string& typeDotField, const nlohmann::json& value);
// "TYPE.OP" with an optional argument (null when there is none).
void callOperation(Runtime& runtime, const std::string& typeDotOp, const nlohmann::json& argument);
// Every field of a component, for reports.
nlohmann::json dumpFields(const Component& component);
// A script value: a number, true/false, a quoted JSON string, a JSON list or record ("[0, 2]"), or else the
// text itself.
nlohmann::json parseScriptValue(const std::string& text);

}  // namespace cr
