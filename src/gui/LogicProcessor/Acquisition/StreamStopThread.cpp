/*
 * Runs the device's background stream stop on the worker, then signals its end.
 */
#include "LogicProcessor/Acquisition/StreamStopThread.h"

#include "LogicProcessor/Acquisition/RvDevice.h"

void CStreamStopThread::run()
{
    m_device->runBackgroundStop();
    emit streamStopped();
}
