// Fixture of the device-list tests: simulated readers, the panel over the real
// device manager with a fake USB adapter step, and helpers to read message boxes.
#pragma once

#include "LogCapture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UnitDeviceList/UsbAdapterTool.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "UnitDeviceList/DiscoveryRowForms.h"
#include "Utils/ChildProcess.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <atomic>
#include <memory>

namespace devlist {

// Counts the USB adapter steps; reports `running` Spindal processes. The steps
// run on a launcher thread: the counts wait for it first.
struct FakeUsbTool : IUsbAdapterTool {
    std::atomic<int> running{0};
    std::atomic<int> checkCount{0};
    std::atomic<int> startCount{0};
    std::atomic<bool> onGuiThread{false};  // a step ran on the GUI thread
    int runningCount() override
    {
        note();
        ++checkCount;
        return running;
    }
    bool start() override
    {
        note();
        ++startCount;
        return true;
    }
    int checks()
    {
        tavrin::waitForLauncherIdle();
        return checkCount;
    }
    int starts()
    {
        tavrin::waitForLauncherIdle();
        return startCount;
    }

private:
    void note()
    {
        if (QThread::currentThread() == qApp->thread())
            onGuiThread = true;
    }
};

// Every text shown by a dialog (labels and text areas), for checking message boxes.
inline QString dialogText(QDialog* dialog)
{
    QString text;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        text += label->text() + QLatin1Char('\n');
    for (QTextEdit* edit : dialog->findChildren<QTextEdit*>())
        text += edit->toPlainText() + QLatin1Char('\n');
    return text;
}

// Presses the message box's button for `answer` (Ok or Cancel); returns `answer`.
inline int pressBoxButton(QDialog* box, int answer)
{
    const char* name = answer == 0x400 ? "btnOK" : answer == 0x400000 ? "btnCancel" : nullptr;
    if (name)
        if (auto* button = box->findChild<QPushButton*>(QLatin1String(name)))
            button->click();
    return answer;
}

inline CRvMessagePtr message(EN_MESSAGE_TYPE type, const CRvDevicePtr& device = CRvDevicePtr())
{
    return CRvMessagePtr(new CRvMessage(type, device));
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The panel over the readers of the test, rebuilt on demand.
class Panel {
public:
    explicit Panel(testsupport::SimReaders& readers) : m_readers(readers)
    {
        form = std::make_unique<CDiscoveryDevicesForm>();
        usb = std::make_shared<FakeUsbTool>();
        form->setUsbAdapterTool(usb);
        form->resize(366, 572);
        // The panel allows refreshes once a discovery run has answered.
        CDeviceManager::instance()->refreshDevices();
    }
    ~Panel()
    {
        form.reset();
        QCoreApplication::processEvents();
    }

    // Waits until the device manager lists exactly `keys`, then rebuilds the tree.
    void rebuild()
    {
        CDeviceManager::instance()->refreshDevices();
        QTest::qWait(1);
        const QStringList keys = simKeys();
        QTRY_VERIFY_WITH_TIMEOUT(testsupport::rediscoveredUntil([&keys] { return managerKeys() == keys; }), 10000);
        QCoreApplication::processEvents();
        form->updateDeviceList(CDeviceManager::instance()->getDeviceMap());
    }

    static QStringList simKeys()
    {
        QStringList keys;
        for (const auto& k : testsupport::SimReaders::Sim::instance().keys())
            if (testsupport::SimReaders::Sim::instance().camera(k)->isOnline())
                keys << QString::fromStdString(k);
        keys.sort();
        return keys;
    }
    static QStringList managerKeys()
    {
        QStringList keys = CDeviceManager::instance()->getDeviceMap().keys();
        keys.sort();
        return keys;
    }

    QTreeWidgetItem* row(const QString& key, QTreeWidgetItem* under = nullptr) const
    {
        QTreeWidget* tree = form->deviceList();
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->data(1, CDiscoveryDevicesForm::KeyRole).toString() != key)
                continue;
            if (!under || (*it)->parent() == under)
                return *it;
        }
        return nullptr;
    }
    QTreeWidgetItem* gige() const { return form->interfaceGroup(1005); }
    QStringList childKeys(QTreeWidgetItem* group) const
    {
        QStringList keys;
        for (int c = 0; group && c < group->childCount(); ++c)
            keys << group->child(c)->data(1, CDiscoveryDevicesForm::KeyRole).toString();
        return keys;
    }
    QStringList listNames() const
    {
        QStringList names;
        for (QTreeWidgetItem* root : form->collectRoots())
            names << form->rootForm(root)->text();
        return names;
    }
    QTreeWidgetItem* list(const QString& name) const
    {
        for (QTreeWidgetItem* root : form->collectRoots())
            if (form->rootForm(root)->text() == name)
                return root;
        return nullptr;
    }

    std::unique_ptr<CDiscoveryDevicesForm> form;
    std::shared_ptr<FakeUsbTool> usb;

private:
    testsupport::SimReaders& m_readers;
};

// A favourites file holding `keys` in one list each named by `lists`.
inline QByteArray collectFile(const QList<QPair<QString, QStringList>>& lists)
{
    QJsonObject root;
    for (const auto& list : lists) {
        QJsonArray cameras;
        for (const QString& key : list.second)
            cameras.append(QJsonObject{{"key", key}, {"devicename", key}, {"sn", ""}, {"model", ""}, {"ip", ""}, {"mac", ""}});
        root.insert(list.first, cameras);
    }
    return QJsonDocument(root).toJson();
}

} // namespace devlist

namespace devlist {
// The program's style sheet, so screens look as in the program (pictures resolve
// against the scratch program folder, the current directory).
inline void applyStyleSheet()
{
    QFile file(QStringLiteral("Skins/Default/style.qss"));
    if (file.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
}
} // namespace devlist

#include "UIComponent/Modal/WaitDialog.h"

#include <QEventLoop>
#include <QTimer>

namespace devlist {
// The modal run of a busy dialog: shown until closed (at most `limitMs`).
inline int runUntilClosed(QDialog* dialog, int limitMs = 15000)
{
    QEventLoop loop;
    QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    dialog->show();
    if (dialog->isVisible())
        loop.exec();
    return dialog->result();
}
} // namespace devlist

namespace devlist {
// Answers message boxes by pressing `boxAnswer`'s button and busy dialogs by waiting
// for their end; records the boxes' texts.
struct BoxAnswers {
    QStringList texts;
    int boxAnswer = 0x400;
    testsupport::RecordingAnswerer answerer{[this](QDialog* d) {
        if (qobject_cast<CWaitDialog*>(d))
            return runUntilClosed(d);
        texts << dialogText(d);
        return pressBoxButton(d, boxAnswer);
    }};
};
} // namespace devlist
