#pragma once
// Reaches the JSON library through a library's public header.
#include <string>

#include "platform/fixture/codec.h"
