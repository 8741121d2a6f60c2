// The real program (runTavrin) driven from inside along a user's path, one step a
// timer turn: connect two simulated readers from the device list, their live video,
// "Single device config", every settings page, a region editor, back, "Disconnect
// all", "Connect all" and live video again. Prints "step <name>" as each step ends
// and "ready" after the last; the test then ends the program with SIGTERM. A step
// that does not end prints "stuck at <name>" once.
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "../common/DeviceFrames.h"
#include "LogicProcessor/Core/ApplicationState.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UnitCentralWidget/CentralWidget.h"
#include "UnitDeviceProperty/PropertyForm.h"
#include "UnitCentralWidget/Pages/AlgorithmDetailedSetting.h"
#include "UnitCentralWidget/Pages/AlgorithmSettings.h"
#include "UnitCentralWidget/Pages/AutoSetting.h"
#include "UnitCentralWidget/Pages/CommunicationSettings.h"
#include "UnitCentralWidget/Pages/ConfigManagement.h"
#include "UnitCentralWidget/Pages/GridPages.h"
#include "UnitCentralWidget/Pages/ImageSettings.h"
#include "UnitCentralWidget/Pages/ImgAlgSettings.h"
#include "UnitCentralWidget/Pages/TuneLogForm.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"
#include "UnitMainWindow/CustomTitleForm.h"
#include "UnitMainWindow/CustomTitleWidget.h"
#include "UnitMainWindow/MainWindow.h"
#include "UnitMainWindow/Program.h"
#include "Pellor.h"
#include "UnitVideoDisplay/VideoManagerForm.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A repeating 50 ms timer works through a list of steps inside the running program. Each turn
// first deals with an open message box, then asks the current step whether it is finished, and
// moves on once it says so. Most steps do two jobs: an early call queues a user's action and notes
// that in a member, and later calls poll the program's state for its result. The steps build on
// each other: the reader picked for the single device configuration is the one whose pages and
// region editor are opened later.
constexpr int kReaders = 2;
// The limit is for one step, not the whole path, because tick() restarts m_clock after each
// finished step. The parent test stops waiting at the "stuck at" line, so a hang shows after about
// a minute instead of at the test's overall limit.
constexpr qint64 kStuckMs = 60000;

// The flush matters because stdout is a pipe here and would otherwise be buffered, while the test
// waits for whole lines. With no name the separating space is dropped.
void say(const char* what, const char* name = "")
{
    std::printf("%s%s%s\n", what, *name ? " " : "", name);
    std::fflush(stdout);
    LOG_INFO("user path: %s %s", what, name);
}

using testsupport::framesOf;

// It has no signals or slots of its own, so it needs no Q_OBJECT: the timer is connected through a
// member function pointer.
class Driver : public QObject {
public:
    // A child of the window: it and the device it keeps go with the window.
    explicit Driver(MainWindow& window) : QObject(&window), m_window(window)
    {
        // The list is complete before the timer starts and is not changed afterwards, so tick()
        // can hold a reference into it while a step runs.
        build();
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, &Driver::tick);
        m_clock.start();
        m_timer.start();
    }

private:
    // A step must return quickly and expect to be called many times. Whatever it has already asked
    // for must be remembered in a member, or the action would be repeated every 50 ms.
    struct Step {
        const char* name;
        std::function<bool()> done; // called each turn until true
    };

    const MainWindow::Form& ui() const { return *m_window.form(); }
    CCentralWidget* area() const { return ui().centralWidget; }
    QVector<CRvDevicePtr> devices() const { return CDeviceManager::instance()->getDeviceMap().values().toVector(); }

    bool allLive() const
    {
        const QVector<CRvDevicePtr> all = devices();
        // This check keeps an empty or half-filled device map from counting as live. Beyond that,
        // every reader in the map must pass: with three known readers and one of them not
        // grabbing, the result is false.
        if (all.size() < kReaders)
            return false;
        for (const CRvDevicePtr& d : all)
            if (!d->isConnected() || !d->isGrabbing() || framesOf(d) <= 0)
                return false;
        return true;
    }

    static constexpr EN_BUTTON_TYPE kPageKinds[] = {
        BUTTON_SCAN_SETTING,    BUTTON_CODE_READING_SETTING, BUTTON_ONE_KEY_SETTING, BUTTON_TRIGGER_SETTING,
        BUTTON_OUTPUT_SETTING,  BUTTON_COMMUNICATION_SETTING, BUTTON_CFG_MANAGEMENT, BUTTON_AUTO_TUNE,
        BUTTON_TUNE_MODEL,      BUTTON_FULL_PARAM};

    // The page a title bar button shows for the current reader.
    QWidget* pageFor(EN_BUTTON_TYPE kind) const
    {
        // Every entry of kPageKinds needs a case here. The default nullptr would not match a page
        // on show, so "every settings page" would wait on it until it is reported stuck. Only the
        // full parameter form is fetched without a reader.
        switch (kind) {
        case BUTTON_SCAN_SETTING: return area()->imagePage(m_reader);
        case BUTTON_CODE_READING_SETTING: return area()->algorithmPage(m_reader);
        case BUTTON_ONE_KEY_SETTING: return area()->oneKeyPanel(m_reader);
        case BUTTON_TRIGGER_SETTING: return area()->dataProcessingPage(m_reader);
        case BUTTON_OUTPUT_SETTING: return area()->ioControlPage(m_reader);
        case BUTTON_COMMUNICATION_SETTING: return area()->communicationPage(m_reader);
        case BUTTON_CFG_MANAGEMENT: return area()->configPage(m_reader);
        case BUTTON_AUTO_TUNE: return area()->autoTunePage(m_reader);
        case BUTTON_TUNE_MODEL: return area()->tuneLog(m_reader);
        case BUTTON_FULL_PARAM: return area()->propertyForm();
        default: return nullptr;
        }
    }

    // A slot of the device list, as its button runs it.
    void press(const char* slot) { QMetaObject::invokeMethod(ui().centralWidget->deviceForm(), slot, Qt::QueuedConnection); }

    // The order is part of the test: pages need the configuration mode entered before them, and
    // "connect all" needs the readers disconnected by the step before it.
    void build()
    {
        m_steps.push_back({"readers found", [this] {
                               if (devices().size() >= kReaders)
                                   return true;
                               // Asked again on each turn until enough readers are known, so a
                               // reader that answers late is still picked up.
                               CDeviceManager::instance()->refreshDevices();
                               return false;
                           }});
        // A double click on each reader's row, as a user connects one.
        m_steps.push_back({"connected from the device list", [this] {
                               CDiscoveryDevicesForm* list = area()->deviceForm();
                               // Stays true only if this turn finds every reader connected. For
                               // readers A and B: the first turn clicks A, the next finds A still
                               // connecting but already in m_clicked and clicks B, and the
                               // following turns click nothing and return false until both are
                               // connected.
                               bool all = true;
                               for (const CRvDevicePtr& d : devices()) {
                                   if (d->isConnected())
                                       continue;
                                   all = false;
                                   QTreeWidgetItem* row = list->findDeviceItem(d);
                                   // A reader without a row yet is not noted as clicked, so it is
                                   // tried again on the next turn.
                                   if (!row || m_clicked.contains(d.get()))
                                       continue;
                                   m_clicked << d.get();
                                   // The double click is emitted as a signal, without mouse
                                   // events, so the row has to be made current by hand.
                                   list->deviceList()->setCurrentItem(row);
                                   QTreeWidget* tree = list->deviceList();
                                   later(tree, [tree, row] { emit tree->itemDoubleClicked(row, 1); });
                                   return false; // one connection a turn
                               }
                               return all;
                           }});
        m_steps.push_back({"live video", [this] { return allLive(); }});
        // The video area's button, for the current reader (the one with the most pages).
        m_steps.push_back({"single device config", [this] {
                               if (CApplicationState::instance()->workModel() == WORK_MODEL_EXPERT)
                                   return true;
                               if (!m_expertAsked) {
                                   // The loop does not stop at a match, so the last reader with
                                   // this text in its key is taken. If there is none, nothing is
                                   // clicked and the search is repeated next turn.
                                   for (const CRvDevicePtr& d : devices())
                                       if (d->getCameraKey().contains(QLatin1String("SIMG3")))
                                           m_reader = d;
                                   if (!m_reader)
                                       return false;
                                   // The selection is emitted at once and the click is queued, so
                                   // the reader is chosen before the button acts on it.
                                   emit area()->select_device(m_reader);
                                   QPushButton* single = ui().videoManagerForm->ui()->btnSingleDevice;
                                   later(single, [single] { single->click(); });
                                   m_expertAsked = true;
                               }
                               return false;
                           }});
        // Each page button of the title bar; its page is shown before the next is asked for.
        m_steps.push_back({"every settings page", [this] {
                               // m_page counts the pages asked for, so the one awaited is at
                               // m_page - 1. At 0 there is nothing to check and the first kind is
                               // requested; at 1 the page of kind 0 must be on show before kind 1
                               // is requested. Testing this before the end test makes the last
                               // page be waited for too.
                               if (m_page > 0 && area()->stack()->currentWidget() != pageFor(kPageKinds[m_page - 1]))
                                   return false;
                               if (m_page == int(sizeof kPageKinds / sizeof kPageKinds[0]))
                                   return true;
                               CCustomTitleWidget* title = ui().customTitleWidget;
                               const EN_BUTTON_TYPE kind = kPageKinds[m_page++];
                               later(title, [title, kind] { emit title->signalPushbuttonClicked(kind); });
                               return false;
                           }});
        // The code reading page's region editor, opened as its button does, closed after a while.
        m_steps.push_back({"region editor", [this] {
                               if (!m_editorAsked) {
                                   m_reader->setParamEnumValue("TriggerType", QStringLiteral("FreeRun"));
                                   emit ui().customTitleWidget->signalPushbuttonClicked(BUTTON_CODE_READING_SETTING);
                                   CAlgorithmSettings* page = area()->algorithmPage(m_reader);
                                   // m_editorAsked is still false here, so without a page the
                                   // whole request is made again on the next turn.
                                   if (!page)
                                       return false;
                                   m_editorAsked = true;
                                   // Queued: its modal loop runs inside a later turn, this timer in it.
                                   QTimer::singleShot(0, page, [page] { page->detailedSetting()->on_pushButton_ROI_clicked(); });
                                   return false;
                               }
                               auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                               // Message boxes do not get this far, since answerBox() runs first
                               // in each turn. The first other modal dialog is taken as the
                               // editor, and its class name is printed because the test looks for
                               // it in the output.
                               if (dialog && !m_editor) {
                                   m_editor = dialog;
                                   m_editorShown.start();
                                   std::printf("region editor %s\n", dialog->metaObject()->className());
                                   std::fflush(stdout);
                               }
                               if (m_editor && m_editor->isVisible() && m_editorShown.elapsed() > 1500)
                                   m_editor->reject();
                               // A null m_editor can mean not opened yet or already destroyed. The
                               // started clock tells the two apart, so the step cannot finish
                               // before the editor has been seen.
                               return m_editorShown.isValid() && (!m_editor || !m_editor->isVisible());
                           }});
        m_steps.push_back({"back from the configuration", [this] {
                               if (CApplicationState::instance()->workModel() == WORK_MODEL_NORMAL)
                                   return true;
                               QToolButton* exit = ui().customTitleWidget->form()->btnExitConfig;
                               // The button is clicked once, and not before it is visible. If
                               // leaving raises a question, answerBox() answers it in later turns
                               // and this step then goes on waiting for the normal mode.
                               if (!m_exitAsked && exit->isVisible()) {
                                   m_exitAsked = true;
                                   later(exit, [exit] { exit->click(); });
                               }
                               return false;
                           }});
        m_steps.push_back({"disconnect all", [this] {
                               if (!m_disconnectAsked) {
                                   // The slot is looked up by name at run time, so renaming it
                                   // would still compile and show only as this step getting stuck.
                                   press("on_disconnectAll_clicked");
                                   m_disconnectAsked = true;
                                   return false;
                               }
                               // Both conditions are needed: the count can reach zero while the
                               // thread is still finishing, and the next step must not start
                               // connecting then.
                               return CDeviceManager::instance()->getConnectedDeviceCount() == 0 &&
                                      !CDisconnectAllThread::instance()->isRunning();
                           }});
        m_steps.push_back({"connect all", [this] {
                               if (!m_connectAsked) {
                                   press("on_btnConnectAll_clicked");
                                   m_connectAsked = true;
                                   return false;
                               }
                               // The count must equal kReaders, whereas the first step accepts
                               // more, so the path relies on no further reader being connected.
                               return CDeviceManager::instance()->getConnectedDeviceCount() == kReaders &&
                                      !CConnectAllThread::instance()->isRunning();
                           }});
        m_steps.push_back({"live video again", [this] { return allLive(); }});
    }

    // A user's action runs after this turn: a modal loop it opens does not hold the driver.
    template <typename Fn> static void later(QObject* context, Fn fn) { QTimer::singleShot(0, context, fn); }

    // A message box (the "not saved" question on leaving the configuration): read,
    // then answered with its Cancel button (the changes are discarded).
    bool answerBox()
    {
        auto* box = qobject_cast<CCommonMessageBox*>(QApplication::activeModalWidget());
        // Returning false lets the current step run; true makes tick() skip it for this turn.
        if (!box || static_cast<QDialog*>(box) == m_editor.data())
            return false;
        // m_box becomes null when its box is destroyed, so a later box is printed as new even at
        // the same address.
        if (static_cast<QDialog*>(box) != m_box.data()) {
            m_box = box;
            m_boxShown.start();
            QStringList texts;
            for (QLabel* l : box->findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    texts << l->text();
            std::printf("message box: %s\n", texts.join(QLatin1Char('|')).toLocal8Bit().constData());
            std::fflush(stdout);
        } else if (m_boxShown.elapsed() > 300) {
            // Restarting the clock after the answer leaves the box another 300 ms to close before
            // it is answered again. A box without this button is rejected instead.
            if (auto* cancel = box->findChild<QPushButton*>(QStringLiteral("btnCancel")))
                later(cancel, [cancel] { cancel->click(); });
            else
                box->reject();
            m_boxShown.restart();
        }
        return true;
    }

    void tick()
    {
        // The bounds test comes first because m_at is used as an index below. While a box is open
        // the stuck limit is not checked either, though m_clock keeps running.
        if (m_at >= m_steps.size() || answerBox())
            return;
        const Step& step = m_steps[m_at];
        if (step.done()) {
            say("step", step.name);
            ++m_at;
            m_clock.restart();
            if (m_at == m_steps.size()) {
                say("ready");
                m_timer.stop();
            }
        } else if (!m_stuck && m_clock.elapsed() > kStuckMs) {
            // This is never reset, so only the first overdue step is reported. The step is still
            // polled and may yet finish.
            m_stuck = true;
            QWidget* shown = area()->stack()->currentWidget();
            QString state;
            for (const CRvDevicePtr& d : devices())
                state += QStringLiteral(" %1 connected %2 grabbing %3 frames %4;")
                             .arg(d->getCameraKey())
                             .arg(d->isConnected())
                             .arg(d->isGrabbing())
                             .arg(framesOf(d));
            std::printf("stuck at %s (page %d, showing %s;%s)\n", step.name, m_page,
                        shown ? shown->metaObject()->className() : "nothing", state.toLocal8Bit().constData());
            LOG_INFO("user path: stuck at %s", step.name);
            std::fflush(stdout);
        }
    }

    MainWindow& m_window;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::vector<Step> m_steps;
    std::size_t m_at = 0;
    bool m_stuck = false;
    // The addresses serve only to recognise a reader and are not dereferenced.
    QList<const void*> m_clicked;
    CRvDevicePtr m_reader;
    bool m_expertAsked = false;
    int m_page = 0;
    bool m_editorAsked = false;
    // A guarded pointer, because the program owns the dialog and may delete it between two turns.
    QPointer<QDialog> m_editor;
    QElapsedTimer m_editorShown;
    bool m_exitAsked = false;
    QPointer<QDialog> m_box;
    QElapsedTimer m_boxShown;
    bool m_disconnectAsked = false;
    bool m_connectAsked = false;
};

} // namespace

int main(int argc, char* argv[])
{
    STavrinHooks hooks;
    // The window becomes the driver's parent and deletes it, so the pointer need not be kept.
    hooks.afterShow = [](MainWindow& window) { new Driver(window); };
    // The program is told of one argument, its own name, whatever the child was started with.
    int one = 1;
    (void)argc;
    return runTavrin(one, argv, hooks);
}
