// Texts of the camera SDK's information getters as the device list shows them.
#pragma once

#include "Ostrakam/Defs.h"

#include <QString>

namespace devicelist {

using Corvan::GenICam::CString;

inline QString local(const CString& text) { return QString::fromLocal8Bit(text.c_str()); }

template <typename Info, typename Getter>
QString infoText(const Info& info, Getter getter)
{
    CString text;
    return (info.*getter)(text) ? local(text) : QString();
}

} // namespace devicelist
