// CCameraDevice::withNode: the one way the device's accessors reach a feature node.
#pragma once

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/CameraDevice_p.h"

#include "Pellor.h"

#include <QReadLocker>

namespace featureaccess {

// Whether the node passes the CCameraDevice::NodeCheck flags, asked in the order
// valid, available, readable, writable (a failed one ends the asking).
bool passes(const Corvan::GenICam::CInternalParameterNode& node, unsigned checks);

// Logs `text` (nothing when null) at `level` under `function`, tagged by the level;
// its first "%s" takes the feature name.
void logFailure(int level, const char* text, const char* function, const char* name);

// A typed node on the camera interface that the caller writes: a null camera or name,
// a node that is not valid or not writable, give false (`refused` logged for the node).
template <typename Node, typename Fn>
bool withWritable(const Corvan::GenICam::ICameraPtr& camera, const char* name, const char* refused,
                  const char* function, Fn&& fn)
{
    if (!camera || !name)
        return false;
    Node node(camera, name);
    if (!node.isValid() || !node.isWriteable()) {
        logFailure(PELLOR_LEVEL_ERROR, refused, function, name);
        return false;
    }
    return fn(node);
}

} // namespace featureaccess

template <typename R, typename Fn>
R CCameraDevice::withNode(const char* name, const FeatureAccess& access, const char* function, R failed, Fn&& fn)
{
    if (!name && access.name == FeatureName::NullLogged) {
        LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, function, "[ERROR] %s parameter is null.\n", function);
        return failed;
    }
    QReadLocker lock(&d->m_cameraLock);
    const bool nameMissing = access.name == FeatureName::Required && (!name || !*name);
    if (!internalConnected() || nameMissing) {
        featureaccess::logFailure(PELLOR_LEVEL_ERROR, access.notConnected, function, name);
        return failed;
    }
    Corvan::GenICam::CInternalParameterNode node(d->internalPtr, name ? name : "");
    if (!featureaccess::passes(node, access.checks)) {
        featureaccess::logFailure(access.refusedLevel, access.refused, function, name);
        return failed;
    }
    return fn(node);
}
