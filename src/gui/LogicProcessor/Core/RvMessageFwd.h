// Forward declarations of the device object and the device message, so that the
// observer pair and the application state can be used before their full types.
#pragma once

#include "Corvan/Memory/SharedPtr.h"

class CCameraDevice;
class CRvDevice;
class CRvMessage;

using CRvDevicePtr = Corvan::Memory::TSharedPtr<CRvDevice>;
using CRvMessagePtr = Corvan::Memory::TSharedPtr<CRvMessage>;

// Device message codes.
enum EN_MESSAGE_TYPE : int {
    EN_MSG_DISCOVERY_FINISHED = 0,
    EN_MSG_OPEN_BEGIN = 1,
    EN_MSG_CONNECTED = 2,
    EN_MSG_CONNECT_FAILED = 3,
    EN_MSG_CLOSE_BEGIN = 4,
    EN_MSG_DISCONNECTED = 5,
    EN_MSG_CLOSED_OFFLINE = 6,
    EN_MSG_STREAM_STARTED = 7,
    EN_MSG_STREAM_STOPPED = 8,
    EN_MSG_ACCESS_CHANGED = 9,
    EN_MSG_PARAM_UPDATE = 10,
    EN_MSG_CHANNEL_EVENT = 11,
    EN_MSG_STREAM_EVENT = 12,
    EN_MSG_STREAM_STARTED_2 = 13,
    EN_MSG_STREAM_STOPPED_2 = 14,
    EN_MSG_ALG_RESULT = 15,
    EN_MSG_PARAM_WRITE_ERROR = 16,
};
