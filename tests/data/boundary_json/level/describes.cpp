// A source file may compile the JSON library: not reported.
#include <nlohmann/json.hpp>
