// Process-wide hub of camera-related Qt signals.
#pragma once

#include "LogicProcessor/Core/ProcessLogicParam.h"
#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QObject>
#include <QString>

// Senders and receivers meet at the object from instance(), since the private constructor keeps
// other code from making a second one. It has no parent, so no Qt object tree deletes the static
// object.
class CSignalCenter : public QObject {
    Q_OBJECT
public:
    static CSignalCenter* instance();

signals:
    void sigCameraConnect(CCameraDevice* device);
    void sigCameraDisconnect(CCameraDevice* device);
    void sigCameraStartStream(CCameraDevice* device);
    void sigCameraStopStream(CCameraDevice* device);
    void sigCameraParamUpdate(CCameraDevice* device);
    void sigUIConfigChange(QString key, QString value);

private:
    CSignalCenter() : QObject(nullptr) {}
};
