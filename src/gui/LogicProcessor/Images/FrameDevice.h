// What the image capture and the image savers need from a device: its state,
// identity, result mode and its live frames.
#pragma once

#include "QtHybridFrame.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class IFrameDevice {
public:
    virtual ~IFrameDevice() = default;

    virtual bool isConnected() const = 0;
    virtual QString getCameraKey() const = 0;
    // Raw device tag; callers that make paths of it pass it through
    // CCameraDevice::toFileNameComponent.
    virtual QString getDeviceTag() const = 0;
    virtual bool isCombineImageResult() const = 0;
    virtual bool isCombineImageOrderedResult() const = 0;
    // Calls `slot` on the frame thread for every live frame (the device's newFrame), until
    // the connection is broken or `context` is destroyed.
    using FrameSlot = std::function<void(const CQtHybridFramePtr& frame, bool shown)>;
    virtual QMetaObject::Connection connectNewFrame(QObject* context, FrameSlot slot) = 0;
};

using IFrameDevicePtr = std::shared_ptr<IFrameDevice>;

Q_DECLARE_METATYPE(CQtHybridFramePtr)
