/*
 * Logs a worker fault once per place and exception type. A mutex-guarded set remembers
 * "where|type"; a repeat returns early, and a first one is logged after the lock is released.
 */
#include "LogicProcessor/Core/ThreadFault.h"

#include "Pellor.h"

#include <mutex>
#include <set>
#include <string>
#include <typeinfo>

namespace tavrin {

void logThreadFault(const char* where, const std::exception* e)
{
    static std::mutex lock;
    static std::set<std::string> seen;
    const char* kind = e ? typeid(*e).name() : "unknown exception";
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!seen.insert(std::string(where) + '|' + kind).second)
            return;
    }
    LOG_ERROR("%s failed (%s): %s; later faults of this kind are not logged", where, kind, e ? e->what() : "");
}

} // namespace tavrin
