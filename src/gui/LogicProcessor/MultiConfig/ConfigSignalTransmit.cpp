/*
 * Creates the process-wide signal hub on first use, under a lock, and registers the types its
 * signals carry so that queued connections can copy them.
 */
#include "LogicProcessor/MultiConfig/ConfigSignalTransmit.h"

#include <QCoreApplication>
#include <QMutex>

IConfigSignalTransmit::IConfigSignalTransmit() : QObject(nullptr)
{
    qRegisterMetaType<CRvDevicePtr>("CRvDevicePtr");
    qRegisterMetaType<EN_CONFIG_FORM_MODULE>("EN_CONFIG_FORM_MODULE");
    qRegisterMetaType<EN_FORM_STATE>("EN_FORM_STATE");
}

IConfigSignalTransmit* IConfigSignalTransmit::getInstance()
{
    static QMutex mutex;
    static IConfigSignalTransmit* instance = nullptr;
    QMutexLocker lock(&mutex);
    if (!instance) {
        instance = new IConfigSignalTransmit();
        // Forwarded signals run on the GUI thread whichever thread made the hub.
        if (QCoreApplication* app = QCoreApplication::instance())
            instance->moveToThread(app->thread());
        // Constructed only by the call that made the hub, so its destructor, run at exit, has an
        // instance to delete.
        static struct Release {
            ~Release() { delete instance; }
        } release;
    }
    return instance;
}
