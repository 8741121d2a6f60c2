// Answer record of an image request.
#pragma once

#include "LogicProcessor/Core/ProcessLogicParam.h"

#include <QImage>
#include <QString>

struct QImageParam : Corvan::Logic::IProcessLogicParam {
    QImage image;    // null when no image was taken
    int status = 0;  // 0 image taken (or "stop" acknowledged), 1 request refused, 2 no frame in time
    QString name;    // camera key of the answering device
    QString readNote; // with the image: how the reader's read of it was cut short; empty when whole
    const char* getKindName() const override { return "QImage"; }
};
