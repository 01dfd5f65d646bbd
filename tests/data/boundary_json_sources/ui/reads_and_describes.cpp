// Reads JSON, but also reaches it through the registry: still reported.
#include "platform/json.h"
#include "platform/registry.h"
