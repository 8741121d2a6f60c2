// Exceptions that reach the edge of a worker thread (a frame, an event): the work
// item is given up, the thread goes on, and each kind is logged once.
#pragma once

#include "ProcessMemory.h"

#include <exception>

namespace tavrin {

// Logs the exception (null: one that is no std::exception) the first time this
// place and kind of exception is seen in the process.
void logThreadFault(const char* where, const std::exception* e);

// Runs `work` and reports what it throws; true when it ran to its end.
template <typename Work>
bool guardedWork(const char* where, Work&& work)
{
    try {
        const CatchAllocationFailure caught;
        work();
        return true;
    } catch (const std::exception& e) {
        logThreadFault(where, &e);
    } catch (...) {
        logThreadFault(where, nullptr);
    }
    return false;
}

} // namespace tavrin
