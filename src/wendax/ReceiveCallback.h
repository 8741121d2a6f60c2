#pragma once

class QObject;

// Receives every block of bytes a receiver got. data is followed by one zero
// byte that length does not count and is valid only during the call.
typedef int (*ReceiveCallback)(const char* data, int length, QObject* user);
