#pragma once
// Reaches the JSON library two game headers away.
#include "ui/via_platform.h"
