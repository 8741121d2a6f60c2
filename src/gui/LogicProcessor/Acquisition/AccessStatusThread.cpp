/*
 * Turns a refresh request into one job on the shared reader and reports the result by signal.
 * RefreshAccessStatus() claims m_busy, stores the camera's key and posts run(), which looks the
 * camera up again by that key on a worker thread and clears m_busy at its end.
 */
#include "LogicProcessor/Acquisition/AccessStatusThread.h"

#include "Pellor.h"

#include <QMutexLocker>

using namespace Corvan::GenICam;

AccessStatusThread::AccessStatusThread(QObject* parent) : QObject(parent), m_reader(AccessStatusReader::shared()) {}

// The job captures this, so it must be gone before the members are.
AccessStatusThread::~AccessStatusThread() { m_reader->cancel(this); }

void AccessStatusThread::RefreshAccessStatus(const ICameraPtr& camera)
{
    if (!camera) {
        LOG_AT(PELLOR_LEVEL_ERROR, "sptrDevice is NULL!");
        return;
    }
    bool expected = false;
    if (!m_busy.compare_exchange_strong(expected, true))
        return;  // one refresh at a time
    {
        QMutexLocker lock(&m_mutex);
        const char* key = camera->getKey();
        m_key = QString::fromLocal8Bit(key ? key : "");
    }
    // A refused job never reaches run(), so the claim is undone here, or every later refresh would
    // be turned away.
    if (!m_reader->post(this, [this] { run(); }))
        m_busy = false;
}

void AccessStatusThread::run()
{
    {
        QMutexLocker lock(&m_mutex);
        const QByteArray key = m_key.toLocal8Bit();
        const CInternalCameraPtr camera = CInternalSystem::getInstance().getCameraPtr(key.constData());
        if (camera) {
            CInternalGigECameraInfo info(camera);
            CInternalGigECameraInfo::ECameraAccessPermission permission = CInternalGigECameraInfo::eAccessPermissionUnknown;
            info.getAccessPermission(permission);
            // Emitted on the worker with m_mutex held; a directly connected slot that asks for a
            // refresh returns at m_busy, before it would lock again.
            emit signalRefreshAccessStatus(permission);
        } else {
            LOG_AT(PELLOR_LEVEL_ERROR, "ptrInternalCamera.get() is NULL!");
        }
    }
    m_busy = false;
}
