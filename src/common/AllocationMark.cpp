// The one count of work marked to catch a failed allocation: built as a shared library
// of its own, so the libraries that mark work (the SDK's frames, the device layer's
// threads) and the out-of-memory handler that asks all reach this one definition,
// whatever each library binds to itself.
#include "ProcessMemory.h"

namespace tavrin {

namespace {
int& caughtDepth()
{
    static thread_local int depth = 0;
    return depth;
}
}  // namespace

CatchAllocationFailure::CatchAllocationFailure()
{
    ++caughtDepth();
}

CatchAllocationFailure::~CatchAllocationFailure()
{
    --caughtDepth();
}

bool allocationFailureCaught()
{
    return caughtDepth() > 0;
}

}  // namespace tavrin
