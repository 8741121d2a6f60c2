/*
 * Creates the process's one signal hub at its first use.
 */
#include "LogicProcessor/Core/SignalCenter.h"

CSignalCenter* CSignalCenter::instance()
{
    static CSignalCenter center;
    return &center;
}
