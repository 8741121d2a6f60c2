// Forward declarations of the device object and the device message, so that the
// observer pair and the application state can be used before their full types.
#pragma once

#include "Corvan/Memory/SharedPtr.h"

class CCameraDevice;
class CRvDevice;
class CRvMessage;

using CRvDevicePtr = Corvan::Memory::TSharedPtr<CRvDevice>;
using CRvMessagePtr = Corvan::Memory::TSharedPtr<CRvMessage>;
