// Shared set-up: simulated cameras and the device objects attached to them.
#pragma once

#include "LogicProcessor/Device/CameraDevice.h"

#include "Ostrakam/Simulator.h"

#include <QtTest>

#include <memory>

namespace simtest {

using namespace Corvan::GenICam;

inline void initSimulator()
{
    Sim::CSimulator& sim = Sim::CSimulator::instance();
    sim.setDescriptionFolder(TAVRIN_PROGRAM_DIR "/Conf/Ostrakam");
    sim.setDefaultCommandDurationMs(0);
    sim.clear();
}

inline ICameraPtr findCamera(const CString& key)
{
    TVector<ICameraPtr> cameras;
    _DiscoveryModeInfo mode{};
    mode.mode = eDiscoveryAll;
    CSystem::getInstance().discoveryEx(cameras, mode);
    for (const ICameraPtr& c : cameras)
        if (c && key == c->getKey())
            return c;
    return ICameraPtr();
}

inline Sim::CSimulatedCameraPtr addCamera(Sim::SCameraSpec spec, CString* keyOut = nullptr)
{
    CString error;
    Sim::CSimulatedCameraPtr cam = Sim::CSimulator::instance().addCamera(spec, &error);
    if (!cam)
        qWarning("addCamera failed: %s", error.c_str());
    if (cam && keyOut)
        *keyOut = cam->identity().key;
    return cam;
}

inline Sim::SCameraSpec gigeSpec(const char* serial = "SN0001", const char* ip = "127.0.0.20")
{
    Sim::SCameraSpec spec;
    spec.description = "SimReader-G3.json";
    spec.interfaceType = eInterfaceGigE;
    spec.serialNumber = serial;
    spec.ipAddress = ip;
    spec.gateway = "127.0.0.1";
    spec.macAddress = "02:00:00:00:00:01";
    spec.interfaceIp = "127.0.0.1";
    return spec;
}

// The device object opens the camera's message channel when it connects;
// parameter updates flow only then.
inline void openMessageChannel(CCameraDevice& device)
{
    auto assistant = CInternalAssistant::getInstance(device.getInternalCamera());
    if (assistant)
        assistant->writeReg(Sim::kRegMessageChannel, toRegBuffer(1));
}

// A device attached to a new simulated camera and connected the way the device
// object does it (camera interface connect, then the layer's preparation).
struct Attached {
    Sim::CSimulatedCameraPtr sim;
    ICameraPtr camera;
    CString key;
};

inline Attached attach(CCameraDevice& device, const Sim::SCameraSpec& spec, bool connect = true)
{
    Attached a;
    a.sim = addCamera(spec, &a.key);
    if (!a.sim)
        return a;
    a.camera = findCamera(a.key);
    if (!a.camera)
        return a;
    device.attachCamera(a.camera);
    if (connect && a.camera->connect(eAccessControl)) {
        openMessageChannel(device);
        device.onDeviceConnected();
    }
    return a;
}

} // namespace simtest
