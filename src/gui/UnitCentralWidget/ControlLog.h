// Error lines of the parameter controls, under one source name.
#pragma once

#include "Pellor.h"

#define CONTROL_LOG(function, format, ...) \
    LogPrint(PELLOR_LEVEL_ERROR, "UnitCentralWidget/CControl", __LINE__, (function), format, ##__VA_ARGS__)
