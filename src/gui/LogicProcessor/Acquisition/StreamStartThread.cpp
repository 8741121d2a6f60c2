/*
 * Runs the device's background stream start on the worker and signals the outcome.
 */
#include "LogicProcessor/Acquisition/StreamStartThread.h"

#include "LogicProcessor/Acquisition/RvDevice.h"

using namespace Corvan::GenICam;

void CStreamStartThread::run()
{
    emit streamOpened(m_device->runBackgroundStart(m_epoch.load()));
}
