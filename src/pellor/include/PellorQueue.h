// Size of Pellor's record ring.
#pragma once

#include "Pellor.h"

extern "C" {
// Records the log ring holds (at least 256; 256 bytes each, a longer record takes
// more room); used from the next InitLogModule. A caller finding the ring full
// waits for the writer: no record is dropped.
PELLOR_API void setLogQueueSize(int records);
}
