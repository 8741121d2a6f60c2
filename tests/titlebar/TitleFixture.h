// Title-bar tests: a bar on a host window in a scratch program folder with its own
// configuration, simulated readers, and an answerer that records message boxes.
#pragma once

#include "LogCapture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "LogicProcessor/Core/Preferences.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UnitMainWindow/CustomTitleForm.h"
#include "UnitMainWindow/CustomTitleWidget.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <functional>
#include <memory>

namespace titletest {

inline void applySkin()
{
    QFile f(QStringLiteral(TAVRIN_PROGRAM_DIR "/Skins/Default/style.qss"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString sheet = QString::fromUtf8(f.readAll());
    sheet.replace(QStringLiteral("url(Skins/"), QStringLiteral("url(" TAVRIN_PROGRAM_DIR "/Skins/"));
    qApp->setStyleSheet(sheet);
}

struct Box {
    QString text;
    int icon = 0;
};

// Message boxes are answered with `button` ("btnOK", "btnCancel", or empty: closed
// without a button) and recorded; other dialogs go to `other` (rejected when empty).
class Boxes {
public:
    Boxes() : m_scope([this](QDialog* d) { return answer(d); }) {}
    QString button = QStringLiteral("btnOK");
    std::function<int(QDialog*)> other;
    QList<Box> boxes;
    QList<QDialog*> dialogs;
    QStringList texts() const
    {
        QStringList out;
        for (const Box& b : boxes)
            out << b.text;
        return out;
    }

private:
    int answer(QDialog* d)
    {
        auto* msg = d->findChild<QLabel*>(QStringLiteral("lbMsg"));
        if (!msg) {
            dialogs << d;
            return other ? other(d) : int(QDialog::Rejected);
        }
        Box box;
        box.text = msg->text()
                       .remove(QStringLiteral("<font size='8'>"))
                       .remove(QStringLiteral("<font>"))
                       .remove(QStringLiteral("</font>"));
        if (auto* icon = d->findChild<QLabel*>(QStringLiteral("lbIcon")))
            box.icon = icon->property("icon").toInt();
        boxes << box;
        if (!button.isEmpty())
            if (auto* b = d->findChild<QPushButton*>(button))
                b->click();
        return QDialog::Rejected;
    }
    tavrin::ScopedDialogAnswerer m_scope;
};

// The bar on a host window, with a configuration in the scratch program folder.
class Rig {
public:
    Rig()
    {
        SConfigurationEnvironment env;
        env.programDir = readers.program().root();
        env.appDataDir = readers.program().path("appdata");
        env.homeDir = readers.program().path("home");
        env.appName = QStringLiteral("Tavrin");
        QDir().mkpath(env.appDataDir);
        QDir().mkpath(env.homeDir);
        config.reset(new CConfiguration(env));
        makeBar();
    }
    ~Rig()
    {
        host.reset();
        config.reset();
    }
    void makeBar()
    {
        host.reset();
        host.reset(new QWidget);
        host->resize(1400, 240);
        bar = new CCustomTitleWidget(host.get(), config.get());
        bar->setGeometry(0, 0, 1400, 54);
        STitleBarSystem s;
        s.startDetached = [this](const QString& program, const QStringList& arguments) {
            starts << (QStringList{program} + arguments);
            return true;
        };
        s.checkDriverVersion = [] { return 0; };
        bar->setSystem(s);
        bar->changeModel(WORK_MODEL_NORMAL);
    }
    CCustomTitleWidget::Form* ui() const { return bar->form(); }
    QAction* entry(const char* name) const { return bar->action(QLatin1String(name)); }
    // Opens a reader and makes it the bar's device.
    CRvDevicePtr select(const QString& key)
    {
        CRvDevicePtr d = readers.connect(key);
        if (d)
            bar->setCurrentDevice(d);
        QCoreApplication::processEvents();
        return d;
    }

    testsupport::SimReaders readers;
    std::unique_ptr<CConfiguration> config;
    std::unique_ptr<QWidget> host;
    CCustomTitleWidget* bar = nullptr;
    QList<QStringList> starts;
};

} // namespace titletest
