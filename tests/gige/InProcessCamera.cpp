// Aravis's fake GigE Vision camera inside the test process (no Qt here: GLib's headers
// and Qt's keywords do not mix).
#include "InProcessCamera.h"

#include <arv.h>

namespace gigetest {

void* startInProcessCamera(const char* address, const char* serial)
{
    ArvGvFakeCamera* camera = arv_gv_fake_camera_new(address, serial);
    if (camera && !arv_gv_fake_camera_is_running(camera)) {
        g_object_unref(camera);
        return nullptr;
    }
    return camera;
}

void stopInProcessCamera(void* camera)
{
    if (camera)
        g_object_unref(camera); // its threads joined, its sockets closed
}

} // namespace gigetest
