// The size the device list's message boxes give their texts.
#pragma once

#include <QString>

namespace devicelist {

inline QString wrapped(const QString& text)
{
    return QStringLiteral("<font size='8'>") + text + QStringLiteral("</font>");
}

} // namespace devicelist
