/*
 * Does one connect, disconnect or close per thread start, chosen by the mode set beforehand, and
 * signals the outcome. The setters write camera, work and mode unlocked, so call them before the
 * start, not during a run. Only the error text is locked.
 */
#include "LogicProcessor/Acquisition/DeviceConnectThread.h"

#include "Utils/ThreadStart.h"
#include "Utils/Utils.h"

#include "Pellor.h"
#include "ProcessMemory.h"

#include <QMutexLocker>

using namespace Corvan::GenICam;

void CDeviceConnectThread::setCamera(const ICameraPtr& camera, int mode)
{
    m_spCamera = camera;
    m_mode = mode;
}

void CDeviceConnectThread::setCloseWork(std::function<int()> work)
{
    m_closeWork = std::move(work);
    m_mode = Close;
}

void CDeviceConnectThread::run()
{
    if (m_mode == Close) {
        LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CDeviceConnectThread close run begin id = %d",
               static_cast<int>(thread_id()));
        // Without work the code is -1, and a negative code emits nothing.
        const int code = m_closeWork ? m_closeWork() : -1;
        if (code >= 0)
            emit device_closed(code);
    } else if (!m_spCamera) {
        // No signal is emitted on this path, so a caller waiting for one gets only the thread's
        // own finished().
        LOG_AT(PELLOR_LEVEL_ERROR, "m_spCamera.get() is NULL!");
    } else if (m_mode == Connect) {
        LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CDeviceConnectThread connect run begin id = %d",
               static_cast<int>(thread_id()));
        bool connected = false;
        QString error;
        try {
            const tavrin::CatchAllocationFailure caught;
            connected = m_spCamera->connect(2);
            if (!connected)
                error = lastSdkErrorText();
        } catch (const std::exception& e) {
            // No memory or thread for the connection: this reader's connect fails.
            LOG_AT(PELLOR_LEVEL_ERROR, "connect: %s", e.what());
            // The exception may come after the link was opened; closing it keeps the reader in
            // step with the reported false.
            if (m_spCamera->isConnected())
                m_spCamera->disconnect();
            error = tavrin::noResourcesText(tr("the connection"));
        }
        {
            // Stored before the signal, so a slot calling error() reads this attempt's text;
            // success clears the old one.
            QMutexLocker lock(&m_errorLock);
            m_error = error;
        }
        emit device_connect(connected);
    } else {
        LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CDeviceConnectThread disconnect run begin id = %d",
               static_cast<int>(thread_id()));
        emit device_disconnect(m_spCamera->disconnect());
    }
    LOG_TRACE("CDeviceConnectThread run end");
}

QString CDeviceConnectThread::error() const
{
    QMutexLocker lock(&m_errorLock);
    return m_error;
}
