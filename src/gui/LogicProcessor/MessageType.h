// Codes of the device messages the device manager hands to every observer.
#pragma once

#include <QMetaType>

enum EN_MESSAGE_TYPE : int {
    MSG_DISCOVERY_FINISHED = 0,   // discovery pass finished, device map rebuilt (no device)
    MSG_OPEN_BEGIN = 1,           // open begun
    MSG_CONNECTED = 2,            // message channel open, polling threads running
    MSG_CONNECT_FAILED = 3,
    MSG_CLOSE_BEGIN = 4,          // close begun on an online camera
    MSG_DISCONNECTED = 5,         // also the first message of a replaced device
    MSG_CLOSED_OFFLINE = 6,       // closed while offline; also the second message of a replaced device
    MSG_STREAM_STARTED = 7,
    MSG_STREAM_STOPPED = 8,
    MSG_ACCESS_CHANGED = 9,
    MSG_PARAM_UPDATE = 10,
    MSG_CHANNEL_EVENT = 11,       // message-channel event
    MSG_STREAM_EVENT = 12,
    MSG_STREAM_STARTED2 = 13,     // never sent; receivers treat it like 7
    MSG_STREAM_STOPPED2 = 14,     // never sent; receivers treat it like 8
    MSG_READ_RESULT = 15,
    MSG_WRITE_REFUSED = 16,       // parameter write refused
};

Q_DECLARE_METATYPE(EN_MESSAGE_TYPE)
