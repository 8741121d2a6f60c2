// A connected simulated reader, a page of settings rows for the controls under
// test, and the device messages of type 10 as the device manager hands them out.
#pragma once

#include "../common/LogCapture.h"
#include "../common/Screens.h"
#include "../common/SimReaders.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QApplication>

#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QVBoxLayout>
#include <QWidget>

namespace ctltest {

// Collects parameter update messages (observers run on the notifying thread).
class MessageTap : public CObserver {
public:
    MessageTap() : CObserver(QStringLiteral("MessageTap")) { CDeviceManager::instance()->attach(this); }
    ~MessageTap() { CDeviceManager::instance()->detach(this); }
    void update(CRvMessagePtr message) override
    {
        if (!message)
            return;
        QMutexLocker l(&m_mutex);
        if (message->getType() == EN_MSG_PARAM_UPDATE && message->getParamItem())
            m_messages.append(message);
        else if (message->getType() == EN_MSG_CHANNEL_EVENT)
            m_events.append(message);
    }
    // The next message-channel event, waiting up to 5 s.
    CRvMessagePtr waitForEvent()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) { // sanitized builds under load take seconds
            {
                QMutexLocker l(&m_mutex);
                if (!m_events.isEmpty())
                    return m_events.takeFirst();
            }
            QTest::qWait(5);
        }
        return nullptr;
    }
    // The next update naming `name`, waiting up to 5 s; older ones are dropped.
    CRvMessagePtr waitFor(const QString& name)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            {
                QMutexLocker l(&m_mutex);
                while (!m_messages.isEmpty()) {
                    CRvMessagePtr m = m_messages.takeFirst();
                    if (m->getParamItem()->name == name)
                        return m;
                }
            }
            QTest::qWait(5);
        }
        return nullptr;
    }
    void clear()
    {
        QMutexLocker l(&m_mutex);
        m_messages.clear();
        m_events.clear();
    }

private:
    QMutex m_mutex;
    QList<CRvMessagePtr> m_messages;
    QList<CRvMessagePtr> m_events;
};

// Rows as the groups make them: a container "<name>_wg" holding name label and widgets.
class Page : public QWidget {
public:
    Page()
    {
        m_layout = new QVBoxLayout(this);
        resize(520, 600);
    }
    template <class W>
    W* row(const QString& name, QLabel** label, QWidget** container = nullptr)
    {
        auto* wg = new QWidget(this);
        wg->setObjectName(name + "_wg");
        auto* h = new QHBoxLayout(wg);
        h->setContentsMargins(0, 0, 4, 0);
        *label = new QLabel(wg);
        (*label)->setObjectName(name);
        (*label)->setMinimumWidth(100);
        h->addWidget(*label, 2);
        auto* w = new W(wg);
        h->addWidget(w, 3);
        m_layout->addWidget(wg);
        if (container)
            *container = wg;
        return w;
    }
    QVBoxLayout* layout() const { return m_layout; }
    QWidget* rowOf(const QString& name) const { return findChild<QWidget*>(name + "_wg"); }

private:
    QVBoxLayout* m_layout;
};

// The program's style sheet of the current program folder, so that screens show what users see.
inline void applySkin()
{
    QFile sheet(QStringLiteral("Skins/Default/style.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

// One connected G3 (or other) reader.
class Rig {
public:
    explicit Rig(const char* description = "SimReader-G3.json")
    {
        key = readers.addGigE("SIMCTL0001", "127.0.31.5", description);
        device = readers.connect(key);
        cam = readers.camera(key);
        if (cam)
            cam->clearWriteLog();
        applySkin();
    }
    QStringList writes() const
    {
        QStringList out;
        if (cam)
            for (const auto& line : cam->writeLog())
                out << QString::fromStdString(line);
        return out;
    }
    void clearWrites() { cam->clearWriteLog(); }
    // Another client changes the value; waits for the reader's update message.
    CRvMessagePtr otherClient(const char* name, const char* value)
    {
        tap.clear();
        if (!cam->setValueFromOtherClient(name, value))
            return nullptr;
        return tap.waitFor(QString::fromLatin1(name));
    }

    testsupport::SimReaders readers;
    MessageTap tap;
    QString key;
    CRvDevicePtr device;
    testsupport::SimReaders::SimCamera cam;
};

} // namespace ctltest
