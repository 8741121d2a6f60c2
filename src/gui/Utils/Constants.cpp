#include "Utils/Constants.h"

void registerWorkModelMetaTypes()
{
    qRegisterMetaType<EN_WORK_MODEL>("EN_WORK_MODEL");
    qRegisterMetaType<EN_BUTTON_TYPE>("EN_BUTTON_TYPE");
}

// Registered when the library loads, so queued connections work without a call.
Q_CONSTRUCTOR_FUNCTION(registerWorkModelMetaTypes)
