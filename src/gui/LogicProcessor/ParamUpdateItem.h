// One polled camera value, as the parameter polling threads hand it on.
#pragma once

#include "LogicProcessor/ProcessLogicParam.h"

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <memory>

struct updateParamItem {
    QString key;    // camera key
    QString name;   // feature name
    bool writable = false;
    bool valid = false;
    int32_t type = 0;  // SParamInfo type code
    Corvan::Memory::TSharedPtr<Corvan::Logic::IProcessLogicParam> value;
};
using updateParamItemPtr = std::shared_ptr<updateParamItem>;

Q_DECLARE_METATYPE(updateParamItemPtr)
