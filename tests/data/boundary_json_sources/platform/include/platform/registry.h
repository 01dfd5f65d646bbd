#pragma once
// A registry that compiles the library for everyone who describes a type.
#include "platform/codecs.h"
