// Describes a type through a registry that pulls the library in: reported with the chain.
#include "platform/light.h"
#include "platform/registry.h"
