// The window's texts fit their widgets at the default window size, in English and in
// Chinese: the pane titles (name apart from the rates, nothing cut) at 1, 2, 4, 9 and 16
// panes, the buttons and labels of the video area and the auto-tune page, and the device
// list's names. Screens of each step are kept.
#include "EndToEnd.h"

#include "UnitCentralWidget/Pages/AutoSetting.h"
#include "UnitDeviceList/DeviceNameDelegate.h"
#include "UnitMultiConfig/ConfigGroup.h"
#include "UnitMultiConfig/ConfigManagerForm.h"
#include "UnitVideoDisplay/VideoTitleForm.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTextDocument>

namespace {

// 3/4 of the 1600 x 1000 screen the start script gives the virtual X server.
const QSize kDefaultWindow(1200, 750);

bool shownOnScreen(QWidget* w)
{
    return w->isVisible() && w->width() > 0 && w->height() > 0 && !w->visibleRegion().isEmpty();
}

// The room a widget gives its text.
int textRoom(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->contentsRect().width() - 2 * qMax(0, label->margin()) - qMax(0, label->indent());
    if (auto* push = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        int room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
        if (!push->icon().isNull())
            room -= push->iconSize().width() + 4;
        return room;
    }
    return w->contentsRect().width();
}

// Texts of labels and buttons below `root` that their widget cuts: "name 'text' needs N of M px".
QStringList cutTexts(QWidget* root)
{
    QStringList out;
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!shownOnScreen(w))
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
                continue;
            text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
            if (!qobject_cast<QPushButton*>(w)) {
                // Tool buttons, check boxes: their own size hint holds the text.
                if (!text.isEmpty() && button->width() < button->sizeHint().width())
                    out << QStringLiteral("%1 '%2' needs %3 of %4 px")
                               .arg(w->objectName(), text)
                               .arg(button->sizeHint().width())
                               .arg(button->width());
                continue;
            }
        } else {
            continue;
        }
        text.remove(QLatin1Char('&'));
        if (text.trimmed().isEmpty())
            continue;
        const int needed = w->fontMetrics().horizontalAdvance(text.trimmed());
        const int room = textRoom(w);
        if (needed > room)
            out << QStringLiteral("%1 '%2' needs %3 of %4 px").arg(w->objectName(), text).arg(needed).arg(room);
    }
    return out;
}

// The left edge, in `title` coordinates, of the first shown rate text after the name.
int firstRateLeft(CVideoTitleForm* title)
{
    int left = INT_MAX;
    for (const char* name : {"lbRecv", "lbRecvTotalCnt", "lbRecvFPS", "lbRecvBand", "lbDisp", "lbDispFPS"}) {
        QLabel* l = title->label(name);
        if (l && shownOnScreen(l) && !l->text().trimmed().isEmpty())
            left = qMin(left, l->mapTo(title, QPoint(0, 0)).x());
    }
    return left;
}

// Where a pane title's name text ends, in `title` coordinates.
int nameRight(CVideoTitleForm* title)
{
    QLabel* name = title->label("label_DeviceName");
    const int start = name->mapTo(title, name->contentsRect().topLeft()).x();
    return start + name->fontMetrics().horizontalAdvance(name->text());
}

QAction* layoutAction(mwtest::Rig& rig, int panes)
{
    for (QAction* a : rig.ui().videoManagerForm->layoutMenu()->actions())
        if (a->text() == QString::number(panes))
            return a;
    return nullptr;
}

} // namespace

class TestWindowTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mwtest::applySkin(); }

    // The multi-configuration form's title and its columns' check labels follow a change
    // of language made while the form exists.
    void multiConfigTextsFollowTheLanguage()
    {
        mwtest::Rig rig;
        const QString key = rig.readers.addGigE("TXT-MC", "127.0.10.60");
        MainWindow* w = rig.make();
        CRvDevicePtr device = rig.readers.connect(key);
        QVERIFY(device);
        CConfigManagerForm form;
        form.setDevice(device);
        form.onChangeModule(EN_MODULE_MULTI_MANAGE);
        CConfigGroup* column = form.curCfgGroup();
        QVERIFY(column);
        auto* enable = column->findChild<QLabel*>(QStringLiteral("label"));
        QVERIFY(enable);
        QCOMPARE(form.titleLabel()->text(), QStringLiteral("Multi Configuration Management"));
        QCOMPARE(enable->text(), QStringLiteral("Configure Enable"));
        w->applyLanguage(0);
        form.retranslateUi();
        QCOMPARE(form.titleLabel()->text(), QStringLiteral("多配置管理"));
        QCOMPARE(enable->text(), QStringLiteral("配置使能"));
        w->applyLanguage(1);
        form.retranslateUi();
        QCOMPARE(form.titleLabel()->text(), QStringLiteral("Multi Configuration Management"));
        QVERIFY(device->closeDevice(true));
    }

    void textsFit_data()
    {
        QTest::addColumn<int>("language"); // 1 English, 0 Chinese
        QTest::newRow("English") << 1;
        QTest::newRow("Chinese") << 0;
    }
    void textsFit()
    {
        QFETCH(int, language);
        const QString lang = language == 0 ? QStringLiteral("zh") : QStringLiteral("en");
        mwtest::Rig rig;
        QStringList keys;
        for (int i = 0; i < 16; ++i) {
            const QByteArray serial = QByteArray("TXT") + QByteArray::number(i + 1);
            const QByteArray ip = "127.0.10." + QByteArray::number(20 + i);
            const QString key = rig.readers.addGigE(serial.constData(), ip.constData(),
                                                    i % 2 ? "SimReader-G3.json" : "SimReader-G1.json");
            QVERIFY(!key.isEmpty());
            rig.readers.camera(key)->setImageSize(320, 240);
            keys << key;
        }
        MainWindow* w = rig.show();
        w->resize(kDefaultWindow);
        w->applyLanguage(language);
        auto* list = w->findChild<CDiscoveryDevicesForm*>();
        QVERIFY(list);
        CDeviceManager::instance()->refreshDevices();
        QTRY_COMPARE_WITH_TIMEOUT(CDeviceManager::instance()->getAccessibleDeviceCount(), 16, 20000);
        QTRY_VERIFY(list->isRefreshAllowed());
        QTRY_VERIFY_WITH_TIMEOUT(list->findDeviceItem(rig.readers.device(keys.last())), 10000);

        // The device list shows each reader's name whole, its address included.
        testsupport::saveScreen(w, "window-texts-" + lang + "-list");
        QTreeWidget* tree = list->deviceList();
        for (const QString& key : keys) {
            QTreeWidgetItem* row = list->findDeviceItem(rig.readers.device(key));
            QVERIFY(row);
            const int left = tree->columnViewportPosition(1);
            const int right = qMin(left + tree->columnWidth(1), tree->viewport()->width());
            const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
            const int room = right - left - 2 * margin;
            // A narrow list shortens the model, never the address.
            const QString name = row->text(1);
            const QString shown = CDeviceNameDelegate::fittedName(name, tree->fontMetrics(), room);
            const QString address = name.mid(name.lastIndexOf(QLatin1Char('[')) + 1).chopped(1);
            const int needed = tree->fontMetrics().horizontalAdvance(shown);
            QVERIFY2(needed <= room && shown.contains(address),
                     qPrintable(QStringLiteral("'%1' shown as '%2', %3 of %4 px").arg(name, shown).arg(needed).arg(room)));
        }

        list->on_btnConnectAll_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(CDeviceManager::instance()->getConnectedDeviceCount(), 16, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!CConnectAllThread::instance()->isRunning(), 20000);
        CMultiVideoForm* grid = rig.ui().videoManagerForm->ui()->videoGridForm;
        // Every reader in a pane of its own and streaming before the layouts change.
        for (const QString& key : keys) {
            const CRvDevicePtr d = rig.readers.device(key);
            QTRY_VERIFY_WITH_TIMEOUT(e2e::paneOf(grid, d) != nullptr && d->isGrabbing(), 30000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!CDeviceManager::instance()->isConnectingAll(), 10000);
        QTest::qWait(300);

        for (int panes : {1, 2, 4, 9, 16}) {
            QAction* action = layoutAction(rig, panes);
            QVERIFY(action);
            emit rig.ui().videoManagerForm->ui()->btn_One->triggered(action);
            QCOMPARE(grid->paneCount(), panes);
            // Every shown pane has its reader and its rates.
            QList<CVideoTitleForm*> titles;
            for (int id = 0; id < panes; ++id) {
                CVideoForm* pane = grid->pane(id);
                QVERIFY(pane);
                QTRY_VERIFY_WITH_TIMEOUT(pane->titleBar() && shownOnScreen(pane->titleBar()), 20000);
                titles << pane->titleBar();
            }
            if (panes <= 4)
                for (CVideoTitleForm* title : titles)
                    QTRY_VERIFY_WITH_TIMEOUT(!title->label("lbRecvFPS")->text().isEmpty(), 20000);
            QTest::qWait(600); // a refresh of the rates after the layout settled
            QCOMPARE(grid->paneCount(), panes);
            const QString screen = QStringLiteral("window-texts-%1-%2").arg(lang).arg(panes);
            testsupport::saveScreen(w, screen);
            for (CVideoTitleForm* title : titles) {
                const QString where = QStringLiteral("%1 panes, %2").arg(panes).arg(title->label("label_DeviceName")->text());
                const QStringList cut = cutTexts(title);
                QVERIFY2(cut.isEmpty(), qPrintable(where + ": " + cut.join("; ")));
                QVERIFY2(title->label("label_DeviceName")->text().endsWith(QLatin1Char(']')), qPrintable(where));
                const int gap = firstRateLeft(title) - nameRight(title);
                QVERIFY2(gap >= 8, qPrintable(where + QStringLiteral(": name and rates %1 px apart").arg(gap)));
            }
            const QStringList areaCut = cutTexts(rig.ui().videoManagerForm);
            QVERIFY2(areaCut.isEmpty(), qPrintable(QString::number(panes) + " panes: " + areaCut.join("; ")));
        }

        // The auto-tune page of a reader that has both tunings.
        CRvDevicePtr device = rig.readers.device(keys[1]);
        w->OnSelectDevice(device);
        rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
        QCOMPARE(CApplicationState::instance()->workModel(), int(WORK_MODEL_EXPERT));
        rig.ui().customTitleWidget->form()->btnAutoTune->click();
        CAutoSetting* page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = w->findChild<CAutoSetting*>()) && shownOnScreen(page), 10000);
        QTest::qWait(100);
        testsupport::saveScreen(w, "window-texts-" + lang + "-autotune");
        const QStringList pageCut = cutTexts(page);
        QVERIFY2(pageCut.isEmpty(), qPrintable(pageCut.join("; ")));
        for (const char* name : {"btn_AutoTune", "btn_MutilCodeTune"}) {
            auto* button = page->findChild<QPushButton*>(QLatin1String(name));
            QVERIFY(button && shownOnScreen(button));
        }
        rig.ui().customTitleWidget->form()->btnExitConfig->click();

        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 30000);
        e2e::checkAllClosed();
    }
};

QTEST_MAIN(TestWindowTexts)
#include "tst_window_texts.moc"
