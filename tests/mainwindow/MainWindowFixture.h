// Main-window tests: the real window in a scratch program folder (its language
// file, user configuration and auto-run folder there too), simulated readers found
// by the real device manager, and an answerer that records every modal run.
#pragma once

#include "Screens.h"
#include "SimReaders.h"
#include "../servicedlg/ServiceFixture.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Core/Preferences.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Services/LoginDlg.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Modal/WaitDialog.h"
#include "UnitMainWindow/MainWindow.h"
#include "Utils/Utils.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace mwtest {

using servicetest::applySkin;

inline QStringList writeLog(const testsupport::SimReaders::SimCamera& cam)
{
    QStringList out;
    for (const auto& line : cam->writeLog())
        out << QString::fromStdString(std::string(line.c_str()));
    return out;
}

// One modal run as the answerer saw it.
struct Modal {
    QString kind;  // "box", "login", "wait" or the dialog's class name
    QString text;  // message or wait text
    QString detail; // a message box's detail field, when shown
    int icon = 0;
    bool windowShown = false; // the main window was visible at that moment
    const QDialog* dialog = nullptr;
};

// Records every modal run. Message boxes are answered with `button` ("btnOK",
// "btnCancel", or empty: closed without a button); the wait dialog is shown and
// waited for until something closes it (`duringWait` runs first); the login
// dialog is rejected.
class Answers {
public:
    Answers() : m_scope([this](QDialog* d) { return answer(d); }) {}

    QString button = QStringLiteral("btnOK");
    // Picked in file dialogs (empty: they are cancelled).
    QString file;
    // The next message box is kept as a screen of this name before it is answered.
    QString screenNext;
    // Message boxes run their own modal loop, as for a user, and are answered from it.
    bool boxLoops = false;
    std::function<void(QDialog*)> duringWait;
    QList<Modal> runs;
    bool waitClosed = false;
    MainWindow* window = nullptr;

    QStringList texts(const QString& kind = QStringLiteral("box")) const
    {
        QStringList out;
        for (const Modal& m : runs)
            if (m.kind == kind)
                out << m.text;
        return out;
    }
    int count(const QString& kind) const { return texts(kind).size(); }

private:
    int answer(QDialog* d)
    {
        Modal m;
        m.dialog = d;
        m.windowShown = window && window->isVisible();
        if (auto* msg = d->findChild<QLabel*>(QStringLiteral("lbMsg"))) {
            m.kind = QStringLiteral("box");
            m.text = msg->text().remove(QStringLiteral("<font size='8'>")).remove(QStringLiteral("<font>")).remove(QStringLiteral("</font>"));
            if (auto* icon = d->findChild<QLabel*>(QStringLiteral("lbIcon")))
                m.icon = icon->property("icon").toInt();
            if (auto* detail = d->findChild<QTextEdit*>(QStringLiteral("textEdit")); detail && !detail->isHidden())
                m.detail = detail->toPlainText();
            if (!screenNext.isEmpty()) {
                d->show();
                QTest::qWait(50);
                testsupport::saveScreen(d, screenNext);
                screenNext.clear();
            }
            runs << m;
            if (boxLoops) {
                const QString pressed = button;
                QTimer::singleShot(50, d, [d, pressed] {
                    if (auto* b = d->findChild<QPushButton*>(pressed))
                        b->click();
                    else
                        d->reject();
                });
                return d->QDialog::exec();
            }
            if (!button.isEmpty())
                if (auto* b = d->findChild<QPushButton*>(button))
                    b->click();
            return QDialog::Rejected;
        }
        if (auto* files = qobject_cast<QFileDialog*>(d)) {
            m.kind = QStringLiteral("file");
            runs << m;
            if (file.isEmpty())
                return QDialog::Rejected;
            files->selectFile(file);
            return QDialog::Accepted;
        }
        if (auto* wait = qobject_cast<CWaitDialog*>(d)) {
            m.kind = QStringLiteral("wait");
            if (auto* label = wait->findChild<QLabel*>(QStringLiteral("textLabel")))
                m.text = label->text();
            runs << m;
            wait->show();
            if (duringWait)
                duringWait(wait);
            waitClosed = QTest::qWaitFor([wait] { return !wait->isVisible(); }, 15000);
            return QDialog::Rejected;
        }
        m.kind = qobject_cast<CLoginDlg*>(d) ? QStringLiteral("login") : QString::fromLatin1(d->metaObject()->className());
        runs << m;
        return QDialog::Rejected;
    }
    tavrin::ScopedDialogAnswerer m_scope;
};

// The window in a scratch program folder. The program's configuration keeps its
// files there while the rig lives.
class Rig {
public:
    explicit Rig(std::function<void(CConfiguration*)> configure = {})
    {
        CConfiguration* c = CConfiguration::instance();
        m_saved = {c->languageFilePath, c->userConfigPath, c->languageCode, c->autoRefreshEnable, c->controlLock,
                   c->autoRunValue};
        c->languageFilePath = readers.program().path("Conf/language.ini");
        c->userConfigPath = readers.program().path("appdata/Tavrin.cacfg");
        QDir().mkpath(readers.program().path("appdata"));
        c->languageCode = 1;
        c->autoRefreshEnable = false;
        c->controlLock = 0;
        m_xdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", readers.program().path("xdg").toUtf8());
        if (configure)
            configure(c);
        CApplicationState::instance()->setWorkModel(WORK_MODEL_NORMAL);
        forgetDevices();
        // As the program does at start: no GigE filter driver here.
        installAcceptedDriverVersionQuery();
        env.programFolder = readers.program().root();
        env.openUrl = [this](const QUrl& url) {
            opened << url;
            return openerFound;
        };
        env.searchIntervalMs = 20;
    }
    ~Rig()
    {
        window.reset();
        forgetDevices();
        CConfiguration* c = CConfiguration::instance();
        c->languageFilePath = m_saved.languageFile;
        c->userConfigPath = m_saved.userConfig;
        c->languageCode = m_saved.languageCode;
        c->autoRefreshEnable = m_saved.autoRefresh;
        c->controlLock = m_saved.controlLock;
        c->autoRunValue = m_saved.autoRun;
        if (m_xdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_xdg);
        // Translators of the window went with it; the application texts are English again.
    }

    MainWindow* make()
    {
        answers.window = nullptr;
        window.reset(new MainWindow(nullptr, env));
        answers.window = window.get();
        return window.get();
    }
    MainWindow* show()
    {
        if (!window)
            make();
        window->resize(1400, 860);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("main window not exposed");
        return window.get();
    }
    const MainWindow::Form& ui() const { return *window->form(); }

    Answers answers;
    testsupport::SimReaders readers;
    SMainWindowEnv env;
    QList<QUrl> opened;
    bool openerFound = true; // what the stand-in opener answers
    std::unique_ptr<MainWindow> window;

private:
    // The process-wide list of connected devices starts and ends empty for each rig.
    static void forgetDevices()
    {
        for (const CRvDevicePtr& d : CApplicationState::instance()->devices())
            CApplicationState::instance()->removeDevice(d);
        CApplicationState::instance()->setChosenDevices({});
    }

    struct Saved {
        QString languageFile, userConfig;
        int languageCode;
        bool autoRefresh;
        int controlLock;
        int autoRun;
    } m_saved;
    QByteArray m_xdg;
};

} // namespace mwtest
