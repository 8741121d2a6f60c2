// GUI-test fixture: a scratch program folder (a copy of the deployed Conf and Skins)
// as current directory, simulated readers found by the real CDeviceManager, and a
// modal answerer. One per test case; everything it made is removed on destruction.
#pragma once

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/ModalSeam.h"

#include "Ostrakam/Simulator.h"

#include "CopyTree.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace testsupport {

// A program folder of the test's own: Conf, Skins and Language copied from the build's
// program folder, an empty Log. It is the current directory while the object lives.
class ScratchProgramFolder {
public:
    ScratchProgramFolder()
    {
        m_previous = QDir::currentPath();
        for (const char* sub : {"Conf", "Skins", "Language", "Picture"})
            copyTree(QStringLiteral(TAVRIN_PROGRAM_DIR "/") + sub, path(sub));
        QDir().mkpath(path("Log"));
        QDir::setCurrent(m_dir.path());
    }
    ~ScratchProgramFolder() { QDir::setCurrent(m_previous); }
    ScratchProgramFolder(const ScratchProgramFolder&) = delete;
    ScratchProgramFolder& operator=(const ScratchProgramFolder&) = delete;

    QString root() const { return m_dir.path(); }
    QString path(const QString& sub) const { return m_dir.path() + "/" + sub; }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// True once `done` holds; else asks the device manager for another discovery pass.
// A request made while a pass runs is absorbed by that pass, which may have looked
// before the readers changed: waits call this until a later pass has seen the change.
inline bool rediscoveredUntil(const std::function<bool()>& done)
{
    if (done())
        return true;
    CDeviceManager::instance()->refreshDevices();
    return false;
}

// Simulated readers made by the test, found by the real device manager.
class SimReaders {
public:
    using Sim = Corvan::GenICam::Sim::CSimulator;
    using SimCamera = Corvan::GenICam::Sim::CSimulatedCameraPtr;

    SimReaders()
    {
        auto& sim = Sim::instance();
        sim.setDescriptionFolder(m_program.path("Conf/Ostrakam").toStdString().c_str());
        sim.setDefaultCommandDurationMs(0);
        sim.clear();
        CDisconnectAllThread::instance()->setWaitTiming(5, 5000);
    }
    ~SimReaders()
    {
        disconnectAll();
        Sim::instance().clear();
        QTRY_VERIFY_WITH_TIMEOUT(rediscoveredUntil([] { return CDeviceManager::instance()->getDeviceCount() == 0; }),
                                 10000);
    }
    SimReaders(const SimReaders&) = delete;
    SimReaders& operator=(const SimReaders&) = delete;

    ScratchProgramFolder& program() { return m_program; }

    // Adds a GigE reader at `ip` (127.0.0.0/8) and waits until the manager lists it.
    // Returns its key, or an empty text.
    QString addGigE(const char* serial, const char* ip, const char* description = "SimReader-G3.json",
                    const char* userId = "")
    {
        Corvan::GenICam::Sim::SCameraSpec spec;
        spec.description = description;
        spec.interfaceType = Corvan::GenICam::eInterfaceGigE;
        spec.serialNumber = serial;
        spec.ipAddress = ip;
        spec.gateway = "127.0.0.1";
        spec.macAddress = "02:00:00:00:00:01";
        spec.interfaceIp = "127.0.0.1";
        spec.userId = userId;
        return add(spec);
    }
    QString addUsb(const char* serial, const char* description = "SimReader-G3.json")
    {
        Corvan::GenICam::Sim::SCameraSpec spec;
        spec.description = description;
        spec.interfaceType = Corvan::GenICam::eInterfaceUsb;
        spec.serialNumber = serial;
        return add(spec);
    }
    QString add(const Corvan::GenICam::Sim::SCameraSpec& spec)
    {
        Corvan::Infra::CString error;
        SimCamera cam = Sim::instance().addCamera(spec, &error);
        if (!cam) {
            qWarning("addCamera failed: %s", error.c_str());
            return QString();
        }
        const QString key = QString::fromLatin1(cam->identity().key.c_str());
        // Ends on the listing; the bound only guards against a hang (a sanitized build on
        // busy cores takes several seconds a discovery pass).
        QElapsedTimer t;
        t.start();
        while (!rediscoveredUntil([&key] { return bool(CDeviceManager::instance()->getDevice(key)); })
               && t.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(10);
        }
        return CDeviceManager::instance()->getDevice(key) ? key : QString();
    }

    SimCamera camera(const QString& key) const { return Sim::instance().camera(key.toLatin1().constData()); }
    CRvDevicePtr device(const QString& key) const { return CDeviceManager::instance()->getDevice(key); }

    // Opens the reader synchronously; null when it did not open.
    CRvDevicePtr connect(const QString& key)
    {
        CRvDevicePtr d = device(key);
        if (!d || !d->openDevice(true) || !d->isConnected())
            return nullptr;
        QCoreApplication::processEvents();
        return d;
    }

    void disconnectAll()
    {
        // A "Disconnect all" whose box ended at its bound may still be closing readers.
        CDisconnectAllThread::instance()->wait(30000);
        for (const CRvDevicePtr& d : CDeviceManager::instance()->getDeviceMap())
            if (d && d->isConnected())
                d->closeDevice(true);
        QCoreApplication::processEvents();
    }

private:
    ScratchProgramFolder m_program;
};

// Answers every modal run with `answer` (default: reject) and records the dialogs' window titles.
class RecordingAnswerer {
public:
    explicit RecordingAnswerer(std::function<int(QDialog*)> answer = {})
        : m_answer(std::move(answer)),
          m_scope([this](QDialog* dialog) {
              m_titles << dialog->windowTitle();
              ++m_count;
              return m_answer ? m_answer(dialog) : 0;
          })
    {
    }
    int count() const { return m_count; }
    QStringList titles() const { return m_titles; }
    void setAnswer(std::function<int(QDialog*)> answer) { m_answer = std::move(answer); }

private:
    std::function<int(QDialog*)> m_answer;
    QStringList m_titles;
    int m_count = 0;
    tavrin::ScopedDialogAnswerer m_scope;
};

} // namespace testsupport
