// Shared by the parameter control sources: their error log lines and small helpers.
#pragma once

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include "Pellor.h"

#include <QByteArray>
#include <QEvent>
#include <QString>

#define CONTROL_LOG(function, format, ...) \
    LogPrint(PELLOR_LEVEL_ERROR, "UnitCentralWidget/CControl", __LINE__, (function), format, ##__VA_ARGS__)

namespace controlsupport {

inline QByteArray latin(const QString& name) { return name.toLocal8Bit(); }

// The parameter item of a type-10 message that names `name`, else null.
inline updateParamItemPtr itemFor(const CRvMessagePtr& message, const QString& name)
{
    if (!message || message->getType() != EN_MSG_PARAM_UPDATE)
        return nullptr;
    updateParamItemPtr item = message->getParamItem();
    return item && item->name == name ? item : nullptr;
}

inline bool connected(const CRvDevicePtr& device) { return device && device->isConnected(); }

// Logs a null object or event of an event filter; true when one was null.
inline bool nullEvent(const char* function, const char* format, QObject* watched, QEvent* event)
{
    if (watched && event)
        return false;
    CONTROL_LOG(function, format, function, static_cast<void*>(watched), static_cast<void*>(event));
    return true;
}

} // namespace controlsupport
