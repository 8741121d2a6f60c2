// The window's texts fit their widgets at the default window size, in English and in
// Chinese: the pane titles (name apart from the rates, nothing cut) at 1, 2, 4, 9 and 16
// panes, the buttons and labels of the video area and the auto-tune page, the device
// list's names and the statistics table's columns. Screens of each step are kept.
#include "EndToEnd.h"

#include "UnitCentralWidget/CentralWidget.h"
#include "UnitCentralWidget/Pages/AutoSetting.h"
#include "UnitCentralWidget/Pages/ConfigManagement.h"
#include "UnitCentralWidget/Pages/ImageSettings.h"
#include "UnitMultiConfig/ConfigChangeForm.h"
#include "UnitMultiConfig/ConfigModifyForm.h"
#include "UnitMultiConfig/ConfigSetting.h"
#include "UnitDeviceList/DeviceNameDelegate.h"
#include "UnitMultiConfig/ConfigGroup.h"
#include "UnitMultiConfig/ConfigManagerForm.h"
#include "UnitHistoryWidget/HistoryWidget.h"
#include "UnitVideoDisplay/VideoTitleForm.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QTreeView>
#include <QTreeWidgetItemIterator>

namespace {

// 3/4 of the 1600 x 1000 screen the start script gives the virtual X server.
const QSize kDefaultWindow(1200, 750);

// isVisible() stays true for a widget that is scrolled out of view or clipped away by its parent.
// Its visible region is empty then, so the text checks pass over it.
bool shownOnScreen(QWidget* w)
{
    return w->isVisible() && w->width() > 0 && w->height() > 0 && !w->visibleRegion().isEmpty();
}

// The room a widget gives its text.
int textRoom(QWidget* w)
{
    // The margin counts on both sides and the indent once. Qt gives an unset indent as -1, which
    // qMax turns into 0: contents of 100 px with margin 2 and indent -1 leave 96 px, with indent
    // 10 they leave 86.
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->contentsRect().width() - 2 * qMax(0, label->margin()) - qMax(0, label->indent());
    if (auto* push = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton option;
        // initFrom() copies only what any widget has, such as rectangle, state and font. Text and
        // icon are filled in by hand so that the style works out the contents rectangle for this
        // very button.
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        int room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
        // An icon takes its own width and a 4 px gap from the text: contents of 100 px with a 16
        // px icon leave 80.
        if (!push->icon().isNull())
            room -= push->iconSize().width() + 4;
        return room;
    }
    return w->contentsRect().width();
}

// Texts of labels and buttons below `root` that their widget cuts: "name 'text' needs N of M px".
QStringList cutTexts(QWidget* root)
{
    // The search goes down through all levels but leaves out `root` itself, so a label or button
    // passed as `root` is not measured.
    QStringList out;
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!shownOnScreen(w))
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // The width of a single plain line says nothing about wrapped or rich text, so such
            // labels are passed over here. notWhole() checks the wrapped ones by their height.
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
                // These buttons have been judged by their size hint, which also covers an
                // indicator or an arrow. Only push buttons go on to the comparison of text with
                // room below.
                continue;
            }
        } else {
            continue;
        }
        // The ampersand marks the shortcut letter and is not drawn as such: "&Open" is measured as
        // "Open".
        text.remove(QLatin1Char('&'));
        if (text.trimmed().isEmpty())
            continue;
        // Blanks at either end do not count, since losing them cuts nothing that can be read. A
        // text exactly as wide as its room passes: 60 of 60 px is whole, 61 is cut.
        const int needed = w->fontMetrics().horizontalAdvance(text.trimmed());
        const int room = textRoom(w);
        if (needed > room)
            out << QStringLiteral("%1 '%2' needs %3 of %4 px").arg(w->objectName(), text).arg(needed).arg(room);
    }
    return out;
}

// The part of `w` (in its own coordinates) that its ancestors up to the window leave
// visible across; an ancestor that scrolls sideways does not cut.
int visibleWidth(QWidget* w)
{
    // The rectangle is carried up parent by parent, moved into each one's coordinates and clipped
    // to it. A widget 100 px wide at x = 50 in a parent 120 px wide keeps 50 to 119, so 70 is
    // returned.
    QRect r = w->rect();
    QWidget* child = w;
    for (QWidget* p = w->parentWidget(); p; child = p, p = p->parentWidget()) {
        r.translate(child->pos());
        // A scroll area's content sits in its viewport, so the viewport is the parent to recognise
        // here. With the sideways scroll bar showing, the user can reach the rest, and the full
        // width is returned before the viewport clips anything.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget()))
            if (area->viewport() == p && area->horizontalScrollBar()->isVisible())
                return w->width();
        r &= p->rect();
        // An empty rectangle cannot grow again further up, and the position of a window is
        // relative to the screen, so the climb ends at either.
        if (r.isEmpty() || p->isWindow())
            break;
    }
    return r.width();
}

// Texts below `root` shown otherwise than whole: cut by their widget (cutTexts), shortened
// with an ellipsis, wrapped beyond their height, cut off by an ancestor, or a combo box's
// choice wider than its field.
QStringList notWhole(QWidget* root)
{
    // The list holds findings, not widgets: a label that is cut by its own width and by an
    // ancestor appears once for each.
    QStringList out = cutTexts(root);
    const QChar ellipsis(0x2026);
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!shownOnScreen(w))
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            // The height is asked for at the label's present width. A text that needs two lines of
            // 16 px in a label 20 px high is reported as 32 of 20.
            if (label->wordWrap() && !text.isEmpty() && label->heightForWidth(label->width()) > label->height())
                out << QStringLiteral("%1 '%2' wraps to %3 of %4 px high")
                           .arg(w->objectName(), text)
                           .arg(label->heightForWidth(label->width()))
                           .arg(label->height());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // The button's own width was already checked by cutTexts(). Its text is taken here
            // only for the ellipsis and ancestor checks below.
            text = button->text();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            text = combo->currentText();
            // The style knows how much the arrow and frame take, so the edit field's width is
            // asked from it. Only the current choice is measured; the other entries of the list
            // are not.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.currentText = text;
            const int room = combo->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                                 .width();
            if (combo->fontMetrics().horizontalAdvance(text) > room)
                out << QStringLiteral("%1 '%2' needs %3 of %4 px")
                           .arg(w->objectName(), text)
                           .arg(combo->fontMetrics().horizontalAdvance(text))
                           .arg(room);
        } else {
            continue;
        }
        if (text.trimmed().isEmpty())
            continue;
        // This looks for the single character U+2026, so a text that ends in three separate dots
        // is not taken for a shortened one.
        if (text.contains(ellipsis))
            out << QStringLiteral("%1 '%2' shortened").arg(w->objectName(), text);
        const int seen = visibleWidth(w);
        if (seen < w->width())
            out << QStringLiteral("%1 '%2' shows %3 of %4 px").arg(w->objectName(), text).arg(seen).arg(w->width());
    }
    return out;
}

// The left edge, in `title` coordinates, of the first shown rate text after the name.
int firstRateLeft(CVideoTitleForm* title)
{
    // INT_MAX stands for "no rate shown". The gap to the name then comes out huge, so a title
    // without rates passes the distance check in textsFit().
    int left = INT_MAX;
    for (const char* name : {"lbRecv", "lbRecvTotalCnt", "lbRecvFPS", "lbRecvBand", "lbDisp", "lbDispFPS"}) {
        QLabel* l = title->label(name);
        // A hidden or blank label still has a position, but nothing in it could run into the name,
        // so it must not set the left edge.
        if (l && shownOnScreen(l) && !l->text().trimmed().isEmpty())
            left = qMin(left, l->mapTo(title, QPoint(0, 0)).x());
    }
    return left;
}

// Where a pane title's name text ends, in `title` coordinates.
int nameRight(CVideoTitleForm* title)
{
    // The end is worked out from the text's width, not the label's right edge, because the label
    // may be wider than its text and would make the gap look too small.
    QLabel* name = title->label("label_DeviceName");
    const int start = name->mapTo(title, name->contentsRect().topLeft()).x();
    return start + name->fontMetrics().horizontalAdvance(name->text());
}

// The menu's entries are told apart by their text, the bare number of panes. The result is null
// when no entry has that text, so callers check it before use.
QAction* layoutAction(mwtest::Rig& rig, int panes)
{
    for (QAction* a : rig.ui().videoManagerForm->layoutMenu()->actions())
        if (a->text() == QString::number(panes))
            return a;
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with a `_data` partner
// runs once for each row that partner adds, and each test builds a rig of its own.
class TestWindowTexts : public QObject {
    Q_OBJECT
private slots:
    // This runs once before the first test, so the skin is in place before any text is measured.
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
        // This form is made by the test, apart from the window, so the test calls its
        // retranslateUi() after each applyLanguage().
        CConfigManagerForm form;
        form.setDevice(device);
        form.onChangeModule(EN_MODULE_MULTI_MANAGE);
        CConfigGroup* column = form.curCfgGroup();
        QVERIFY(column);
        // The same label object is read again after each switch, so a retranslation has to change
        // its text in place and leave the column standing.
        auto* enable = column->findChild<QLabel*>(QStringLiteral("label"));
        QVERIFY(enable);
        QCOMPARE(form.titleLabel()->text(), QStringLiteral("Multi Configuration Management"));
        QCOMPARE(enable->text(), QStringLiteral("Configure Enable"));
        w->applyLanguage(0);
        form.retranslateUi();
        QCOMPARE(form.titleLabel()->text(), QStringLiteral("多配置管理"));
        QCOMPARE(enable->text(), QStringLiteral("配置使能"));
        // The way back is checked too: a text set only once, on the first switch, would still read
        // Chinese here.
        w->applyLanguage(1);
        form.retranslateUi();
        QCOMPARE(form.titleLabel()->text(), QStringLiteral("Multi Configuration Management"));
        QVERIFY(device->closeDevice(true));
    }

    // The configuration management page and the configuration views beside it (management
    // and switching panels collapsed and expanded) and the ROI buttons of a SimReader-G1's
    // Scan page show every text whole, at the default size and maximised.
    void configViewsFit_data()
    {
        QTest::addColumn<int>("language"); // 1 English, 0 Chinese
        QTest::addColumn<QSize>("size");
        // Maximised on the 1600 x 1000 screen of the start script.
        QTest::newRow("English, default") << 1 << kDefaultWindow;
        QTest::newRow("English, maximised") << 1 << QSize(1600, 1000);
        QTest::newRow("Chinese, default") << 0 << kDefaultWindow;
        QTest::newRow("Chinese, maximised") << 0 << QSize(1600, 1000);
    }
    void configViewsFit()
    {
        QFETCH(int, language);
        QFETCH(QSize, size);
        // The tag ends the screens' names, "en", "en-max", "zh" or "zh-max", so the four rows do
        // not overwrite each other's pictures.
        const QString tag = QStringLiteral("%1%2").arg(language == 0 ? "zh" : "en",
                                                         size == kDefaultWindow ? "" : "-max");
        mwtest::Rig rig;
        // Two readers are needed: the first is used for the configuration views, the second for
        // the ROI buttons of the Scan page.
        const QString keyG3 = rig.readers.addGigE("FIT-G3", "127.0.10.90");
        const QString keyG1 = rig.readers.addGigE("FIT-G1", "127.0.10.91", "SimReader-G1.json");
        QVERIFY(!keyG3.isEmpty() && !keyG1.isEmpty());
        for (const QString& key : {keyG3, keyG1})
            QVERIFY(rig.readers.camera(key)->setImageSize(320, 240));
        MainWindow* w = rig.show();
        w->resize(size);
        w->applyLanguage(language);
        const CRvDevicePtr g3 = rig.readers.device(keyG3), g1 = rig.readers.device(keyG1);
        e2e::connectFromDeviceList(rig, g3);
        // The configurations have to be loaded before the management page is opened and its rows
        // are counted below.
        QTRY_VERIFY_WITH_TIMEOUT(g3->isMultiConfigLoaded(), 5000);
        CMultiVideoForm* grid = rig.ui().videoManagerForm->ui()->videoGridForm;
        QTRY_VERIFY_WITH_TIMEOUT(w->currentDevice() == g3 && e2e::paneOf(grid, g3), 10000);
        const CCustomTitleWidget::Form* bar = rig.ui().customTitleWidget->form();
        QStringList cut;
        // Findings are collected instead of failing at the first one, so a single run names the
        // cut texts of each view and step. The wait's result is not looked at, because the loop
        // after it reports whatever is still cut.
        const auto look = [&](QWidget* view, const QString& where) {
            QVERIFY(view && shownOnScreen(view));
            // As the view settles (a busy machine lays it out late).
            QTest::qWaitFor([view] { return notWhole(view).isEmpty(); }, 3000);
            for (const QString& c : notWhole(view))
                cut << where + ": " + c;
        };

        // A second configuration, as the reader's owner makes one.
        rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
        QTest::qWait(300);
        bar->btnCfgManagement->click();
        CConfigManagement* page = nullptr;
        CConfigManagerForm* overview = nullptr;
        // The page is looked up anew at each poll, since it may not exist yet when the button is
        // clicked. The assignment inside the condition leaves `page` set once the wait succeeds.
        QTRY_VERIFY_WITH_TIMEOUT((page = rig.ui().centralWidget->configPage(g3)) && shownOnScreen(page), 30000);
        QTRY_VERIFY_WITH_TIMEOUT((overview = rig.ui().configSetting->findChild<CConfigManagerForm*>())
                                     && shownOnScreen(overview), 10000);
        page->modifyForm()->findChild<QToolButton*>(QStringLiteral("btn_expand"))->click();
        page->modifyForm()->findChild<QToolButton*>(QStringLiteral("btn_addNew"))->click();
        // The new row joins the one already there, hence 2. The panel is collapsed only after the
        // row has arrived, so that the first step below really starts collapsed.
        QTRY_COMPARE(page->modifyForm()->rows().size(), 2);
        // The object name is spelled this way in the lookup, and findChild() matches it letter by
        // letter; another spelling would return null.
        page->modifyForm()->findChild<QToolButton*>(QStringLiteral("btn_collpase"))->click();

        struct Step {
            const char* name;
            const char* panel; // "modify", "change" or none
        };
        // The order matters: nothing in the loop collapses a panel again, so the collapsed state
        // has to be looked at first.
        for (const Step& step : {Step{"collapsed", nullptr}, Step{"expanded", "modify"}, Step{"switching", "change"}}) {
            if (step.panel) {
                // The two forms are of different classes, so both are cast to QWidget to give the
                // conditional one type. QByteArray compares the characters, where two plain `const
                // char*` would compare addresses.
                QWidget* panel = QByteArray(step.panel) == "modify" ? static_cast<QWidget*>(page->modifyForm())
                                                                      : static_cast<QWidget*>(page->changeForm());
                panel->findChild<QToolButton*>(QStringLiteral("btn_expand"))->click();
            }
            QTest::qWait(100);
            testsupport::saveScreen(w, QStringLiteral("pages-configmgmt-%1-%2").arg(step.name, tag));
            look(page, QStringLiteral("page, %1").arg(step.name));
            look(overview, QStringLiteral("overview, %1").arg(step.name));
        }
        bar->btnExitConfig->click();

        // The ROI buttons of a reader without automatic focus.
        e2e::connectFromDeviceList(rig, g1);
        // Both conditions are needed before going on: the buttons below act on the current reader,
        // which was g3 until now.
        QTRY_VERIFY_WITH_TIMEOUT(w->currentDevice() == g1 && e2e::paneOf(grid, g1), 10000);
        rig.ui().videoManagerForm->ui()->btnSingleDevice->click();
        QTRY_COMPARE_WITH_TIMEOUT(CApplicationState::instance()->workModel(), int(WORK_MODEL_EXPERT), 10000);
        QTest::qWait(300);
        bar->btnScanSetting->click();
        CImageSettings* scan = nullptr;
        // Pages are built as they are needed: on a busy machine that takes a while.
        QTRY_VERIFY_WITH_TIMEOUT((scan = rig.ui().centralWidget->imagePage(g1)) && shownOnScreen(scan), 30000);
        // The text checks skip hidden widgets, so without this wait a missing ROI button would
        // pass unnoticed.
        auto* roi = scan->findChild<QPushButton*>(QStringLiteral("btnAutoLightROI"));
        QTRY_VERIFY(roi && shownOnScreen(roi));
        QTest::qWait(100);
        testsupport::saveScreen(w, QStringLiteral("pages-scan-g1-%1").arg(tag));
        look(scan, QStringLiteral("Scan page"));
        bar->btnExitConfig->click();

        // Each finding gets a line of its own in the log, and the failure message then carries
        // only their number.
        for (const QString& c : cut)
            qWarning("%s", qPrintable(c));
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1 texts not whole").arg(cut.size())));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 30000);
        e2e::checkAllClosed();
    }

    // The history's code type column names the kinds of code in the window's language,
    // also for rows made before the language changed.
    void historyKindsInTheLanguage()
    {
        mwtest::Rig rig;
        const QString key = rig.readers.addGigE("FIT-HIST", "127.0.10.92");
        QVERIFY(rig.readers.camera(key)->setImageSize(320, 240));
        MainWindow* w = rig.show();
        w->resize(kDefaultWindow);
        w->applyLanguage(0);
        const CRvDevicePtr device = rig.readers.device(key);
        e2e::connectFromDeviceList(rig, device);
        auto* history = rig.ui().videoManagerForm->findChild<CHistoryWidget*>();
        QVERIFY(history);
        auto* tree = history->findChild<QTreeWidget*>(QStringLiteral("treeWidget"));
        QVERIFY(tree);
        // The rows at each level of the tree give their fifth column, joined by bars, for instance
        // "Barcode,Matrix Code|Barcode". One string is enough to search all rows for a name that
        // should or should not be there.
        const auto kinds = [tree] {
            QStringList out;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                out << (*it)->text(4);
            return out.join(QLatin1Char('|'));
        };
        // A result looking for both kinds and reading one: its row names both.
        QTRY_VERIFY_WITH_TIMEOUT(kinds().contains(QStringLiteral("一维码,二维码")), 10000);
        // Finding the Chinese names in one row is not enough: no row may still carry an English
        // one.
        QVERIFY2(!kinds().contains(QStringLiteral("Barcode")) && !kinds().contains(QStringLiteral("Matrix Code")),
                 qPrintable(kinds()));
        testsupport::saveScreen(w, QStringLiteral("pages-history-zh"));
        // With the stream stopped and late results given 100 ms to arrive, the rows read next were
        // made while the window was Chinese. New rows could otherwise satisfy the check without
        // the old ones being renamed.
        device->stopStream();
        QTest::qWait(100);
        w->applyLanguage(1);
        // There is no waiting here, so the rows must have been renamed by the time applyLanguage()
        // returns.
        QVERIFY2(kinds().contains(QStringLiteral("Barcode,Matrix Code")), qPrintable(kinds()));
        QVERIFY2(!kinds().contains(QStringLiteral("一维码")), qPrintable(kinds()));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 30000);
        e2e::checkAllClosed();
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
        // The manager's count can be complete before the list has its rows, so the last reader's
        // row is awaited as well.
        QTRY_VERIFY_WITH_TIMEOUT(list->findDeviceItem(rig.readers.device(keys.last())), 10000);

        // The device list shows each reader's name whole, its address included.
        testsupport::saveScreen(w, "window-texts-" + lang + "-list");
        QTreeWidget* tree = list->deviceList();
        for (const QString& key : keys) {
            QTreeWidgetItem* row = list->findDeviceItem(rig.readers.device(key));
            QVERIFY(row);
            const int left = tree->columnViewportPosition(1);
            // A column that runs past the viewport offers only its visible part. With left 40,
            // width 200 and a viewport of 220, the right edge is 220, not 240, and a margin of 3
            // on each side leaves 174 px.
            const int right = qMin(left + tree->columnWidth(1), tree->viewport()->width());
            // Qt's item views keep this much free on each side of a cell's text, so the room
            // matches what is left for drawing.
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
        // The last reader can count as connected while the thread is still finishing, so its end
        // is awaited separately.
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
            // The signal is emitted directly with the chosen entry, which takes the same path as
            // the button's menu without opening it. The pane count is compared at once, so the
            // switch must be done when the signal returns.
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
            // Only the layouts of up to 4 panes must show a receive rate. With 9 or 16 panes an
            // empty rate is accepted, and firstRateLeft() passes over it.
            if (panes <= 4)
                for (CVideoTitleForm* title : titles)
                    QTRY_VERIFY_WITH_TIMEOUT(!title->label("lbRecvFPS")->text().isEmpty(), 20000);
            QTest::qWait(600); // a refresh of the rates after the layout settled
            // The count is compared again so that a layout changed during the wait is noticed
            // before the screen is kept and the titles are measured.
            QCOMPARE(grid->paneCount(), panes);
            const QString screen = QStringLiteral("window-texts-%1-%2").arg(lang).arg(panes);
            testsupport::saveScreen(w, screen);
            for (CVideoTitleForm* title : titles) {
                const QString where = QStringLiteral("%1 panes, %2").arg(panes).arg(title->label("label_DeviceName")->text());
                const QStringList cut = cutTexts(title);
                QVERIFY2(cut.isEmpty(), qPrintable(where + ": " + cut.join("; ")));
                // A name that was shortened to fit would pass cutTexts(), because its text is then
                // short enough. The closing bracket shows that the address at its end is still
                // there.
                QVERIFY2(title->label("label_DeviceName")->text().endsWith(QLatin1Char(']')), qPrintable(where));
                // A name that ends at 150 with the first rate at 160 gives 10 px and passes; at
                // 157 the gap is 7 and fails. An overlap gives a negative gap.
                const int gap = firstRateLeft(title) - nameRight(title);
                QVERIFY2(gap >= 8, qPrintable(where + QStringLiteral(": name and rates %1 px apart").arg(gap)));
            }
            const QStringList areaCut = cutTexts(rig.ui().videoManagerForm);
            QVERIFY2(areaCut.isEmpty(), qPrintable(QString::number(panes) + " panes: " + areaCut.join("; ")));
        }

        // The statistics table under the video holds a row per reader and its columns side by
        // side within its width, each caption and cell whole.
        auto* history = rig.ui().videoManagerForm->findChild<CHistoryWidget*>();
        QVERIFY(history);
        auto* statistics = history->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(statistics && shownOnScreen(statistics));
        QTRY_COMPARE_WITH_TIMEOUT(statistics->model()->rowCount(), 16, 10000);
        // Pending layout work from the last rows is done first, so that the column widths read
        // below are the settled ones.
        QCoreApplication::processEvents();
        {
            const int room = statistics->viewport()->width();
            QHeaderView* header = statistics->header();
            for (int c = 0; c < header->count(); ++c) {
                // A column needs the wider of its caption and its cells. The cast is there because
                // QTreeView makes sizeHintForColumn() protected, while it is public in
                // QAbstractItemView.
                const int needs = qMax(header->sectionSizeHint(c),
                                       static_cast<QAbstractItemView*>(statistics)->sizeHintForColumn(c));
                const QString what = QStringLiteral("column '%1' at %2 + %3 px, needs %4, table %5 px")
                                         .arg(statistics->model()->headerData(c, Qt::Horizontal).toString())
                                         .arg(statistics->columnViewportPosition(c))
                                         .arg(statistics->columnWidth(c))
                                         .arg(needs)
                                         .arg(room);
                // The column's right edge is compared with the viewport: one at 300 that is 80
                // wide needs a table of at least 380 px.
                QVERIFY2(statistics->columnViewportPosition(c) + statistics->columnWidth(c) <= room, qPrintable(what));
                QVERIFY2(statistics->columnWidth(c) >= needs, qPrintable(what));
            }
            QVERIFY(!statistics->horizontalScrollBar()->isVisible());
        }

        // The auto-tune page of a reader that has both tunings.
        CRvDevicePtr device = rig.readers.device(keys[1]);
        // The reader is selected first, so that the single view and the auto-tune page opened next
        // are this reader's.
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
        // Both buttons must be seen on the page, since cutTexts() says nothing about a hidden one.
        for (const char* name : {"btn_AutoTune", "btn_MutilCodeTune"}) {
            auto* button = page->findChild<QPushButton*>(QLatin1String(name));
            QVERIFY(button && shownOnScreen(button));
        }
        // The advanced configuration's row opens with its picture, not a blank.
        auto* advancedIcon = page->findChild<QLabel*>(QStringLiteral("advancedConfig_Icon"));
        QVERIFY(advancedIcon && shownOnScreen(advancedIcon));
        // The label is drawn into an image and its distinct colours are counted. An empty label on
        // a plain background gives 1 colour and fails; a picture with shaded edges gives more than
        // the 2 that are not enough.
        const QImage drawn = advancedIcon->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                colours.insert(drawn.pixel(x, y));
        QVERIFY2(colours.size() > 2, qPrintable(QStringLiteral("%1 colour(s) in %2x%3 px").arg(colours.size()).arg(drawn.width()).arg(drawn.height())));
        // The configuration page is left before the window is closed, as at the end of
        // configViewsFit().
        rig.ui().customTitleWidget->form()->btnExitConfig->click();

        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 30000);
        e2e::checkAllClosed();
    }
};

// This supplies main() with an application object and runs the class above. The moc file is
// included after it because a Q_OBJECT class defined in a source file needs its generated code in
// the same unit.
QTEST_MAIN(TestWindowTexts)
#include "tst_window_texts.moc"
