// Reads JSON and says so: not reported.
#include "platform/json.h"
#include "platform/light.h"
