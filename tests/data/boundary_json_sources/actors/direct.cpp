// Names the library itself instead of the readers' header: reported.
#include <nlohmann/json.hpp>
