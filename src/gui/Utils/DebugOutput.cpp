/*
 * Debug messages stay off by default because the threshold is info.
 */
#include "Utils/DebugOutput.h"

Q_LOGGING_CATEGORY(lcTavrinDebug, "tavrin.debug", QtInfoMsg)
