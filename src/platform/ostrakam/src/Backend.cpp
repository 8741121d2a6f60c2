/*
 * Keeps the process-wide list of backends behind one mutex. Registering ignores null and a pointer
 * already listed, so order is that of first registration.
 */
#include "Ostrakam/Backend.h"

#include <mutex>

namespace Corvan {
namespace GenICam {
namespace Backend {

namespace {
std::mutex& registryLock()
{
    static std::mutex m;
    return m;
}
TVector<std::shared_ptr<IBackend>>& registry()
{
    static TVector<std::shared_ptr<IBackend>> r;
    return r;
}
} // namespace

void registerBackend(const std::shared_ptr<IBackend>& backend)
{
    if (!backend)
        return;
    std::lock_guard<std::mutex> lock(registryLock());
    for (const auto& b : registry())
        if (b == backend)
            return;
    registry().push_back(backend);
}

// Returns a copy made under the lock, so callers can iterate while others register.
TVector<std::shared_ptr<IBackend>> backends()
{
    std::lock_guard<std::mutex> lock(registryLock());
    return registry();
}

} // namespace Backend
} // namespace GenICam
} // namespace Corvan
