// Builds Wendax's main window over a scratch program folder, with a recording key
// injector, a scripted serial port list and timers that only the test drives.
#pragma once

#include "MainWindow.h"
#include "TypingFakes.h"
#include "ui_MainWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QtTest>

#include <memory>

// A socat pty pair: the program opens `port`, the test writes to `peer`.
class PtyPair {
public:
    PtyPair(const QString& port, const QString& peer) : m_port(port), m_peer(peer) {}
    ~PtyPair() { stop(); }
    bool start()
    {
        m_socat.start(QStringLiteral("socat"),
                      {QStringLiteral("pty,raw,echo=0,link=") + m_port, QStringLiteral("pty,raw,echo=0,link=") + m_peer});
        if (!m_socat.waitForStarted(5000))
            return false;
        return QTest::qWaitFor([&] { return QFileInfo::exists(m_port) && QFileInfo::exists(m_peer); }, 5000);
    }
    void stop()
    {
        if (m_socat.state() != QProcess::NotRunning) {
            m_socat.terminate();
            if (!m_socat.waitForFinished(5000)) {
                m_socat.kill();
                m_socat.waitForFinished(5000);
            }
        }
    }
    // Writes to the peer end, as the reader would.
    bool send(const QByteArray& bytes)
    {
        QFile f(m_peer);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const bool ok = f.write(bytes) == bytes.size();
        f.close();
        return ok;
    }

private:
    QString m_port;
    QString m_peer;
    QProcess m_socat;
};

struct WindowFixture {
    QString folder;
    std::shared_ptr<RecordingInjector> injector = std::make_shared<RecordingInjector>();
    std::shared_ptr<wendax::EngineClock> clock; // null: real time
    QStringList ports; // what the port scan lists (kept only while the path exists)
    std::unique_ptr<MainWindow> window;

    explicit WindowFixture(const QString& name)
    {
        folder = QDir::currentPath() + QLatin1Char('/') + name;
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }

    // The program's own style sheet on the window, as users see it (the scratch folder has none).
    void applyProgramStyle()
    {
        QFile sheet(QStringLiteral(TAVRIN_PROGRAM_DIR "/Skins/Default/WendaxStyle.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        window->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }
    ~WindowFixture() { window.reset(); }

    void writeSettings(const QString& text)
    {
        QFile f(folder + QStringLiteral("/SerialPortInfo.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    MainWindow* build(bool externalStart = false)
    {
        MainWindowOptions o;
        o.programFolder = folder;
        o.startDelayMs = 3600 * 1000;
        o.reopenIntervalMs = 3600 * 1000;
        o.injector = injector;
        o.clock = clock;
        QStringList* list = &ports;
        o.listPorts = [list] {
            QList<SerialPortEntry> out;
            for (const QString& p : *list)
                if (QFileInfo::exists(p))
                    out.append({p, QStringLiteral("pty"), QStringLiteral("socat")});
            return out;
        };
        o.localAddress = [] { return QStringLiteral("127.0.0.1"); };
        window.reset(new MainWindow(nullptr, externalStart, o));
        return window.get();
    }

    Ui::MainWindowClass* ui() const { return window->form(); }

    QString settingsText() const
    {
        QFile f(folder + QStringLiteral("/SerialPortInfo.ini"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};
