// The multi-configuration model lives in UnitMultiConfig.
#pragma once

#include "UnitMultiConfig/MultiCfgManager.h"
