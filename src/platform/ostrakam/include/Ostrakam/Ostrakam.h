// Camera SDK: everything in one include.
#pragma once

#include "Ostrakam/Defs.h"
#include "Ostrakam/Camera.h"
#include "Ostrakam/ParameterNode.h"
#include "Ostrakam/Assistant.h"
#include "Ostrakam/Events.h"
#include "Ostrakam/Stream.h"
