// One polled feature value as the parameter polling threads hand it to the device.
#pragma once

#include "LogicProcessor/Core/ProcessLogicParam.h"
#include "LogicProcessor/Device/UpdateParamItemFwd.h"

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <memory>

struct updateParamItem {
    QString key;  // camera key of the device
    QString name; // feature name
    bool writable = false;
    bool valid = false; // node valid, available and readable
    int32_t type = 0;   // feature type code
    Corvan::Memory::TSharedPtr<Corvan::Logic::IProcessLogicParam> value;
};

Q_DECLARE_METATYPE(updateParamItemPtr)
