#pragma once
// The JSON value type by name only, for headers that pass values through without reading them: the full
// library is compiled only by the files that do (field codecs, loaders, the runner).
#include <nlohmann/json_fwd.hpp>

namespace cr {

using Json = nlohmann::json;

}  // namespace cr
