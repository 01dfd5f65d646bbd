// Only the forward names: not reported.
#include "platform/light.h"
