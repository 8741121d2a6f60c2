// Trace lines meant for a developer's debug output. Off by default, so the terminal
// stays quiet; QT_LOGGING_RULES="tavrin.debug.debug=true" turns them on.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTavrinDebug)
