// Aravis's fake GigE Vision camera run by the test process itself, answering at a
// loopback address: what a normal user can run without a network namespace.
#pragma once

namespace gigetest {

// The camera answering at `address` (an address of lo), or null when it did not start.
void* startInProcessCamera(const char* address, const char* serial);
void stopInProcessCamera(void* camera);

} // namespace gigetest
