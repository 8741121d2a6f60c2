// Small widgets of a video pane: the hint pop-ups and background panel, the title
// and status bars, the chunk-data view, and their translations.
#include "UnitVideoDisplay/DisplayChunkDataDig.h"
#include "UnitVideoDisplay/VideoHintForms.h"
#include "UnitVideoDisplay/VideoStatusForm.h"
#include "UnitVideoDisplay/VideoTitleForm.h"
#include "Utils/ChildProcess.h"

#include "Screens.h"
#include "VideoTestUtil.h"

#include <QAction>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Receives the URLs handed to the desktop's opener.
struct UrlCatcher {
    // Installs itself as the program's URL opener, so a click on View starts no desktop program
    // and the URLs can be checked. The lambda holds a pointer to this object, which must therefore
    // stay where it was made.
    UrlCatcher()
    {
        tavrin::setUrlOpener([this](const QUrl& url) {
            urls << url;
            return true;
        });
    }
    ~UrlCatcher() { tavrin::setUrlOpener(nullptr); }
    QList<QUrl> urls;
};

// Title bar whose drags are recorded instead of run.
class RecordingTitle : public CVideoTitleForm {
public:
    using CVideoTitleForm::CVideoTitleForm;
    QStringList types;
    QStringList ids;
    QPixmap pixmap;
protected:
    // Running a real drag would hold the test in its own event loop until a drop. The data is
    // copied out first because this override also has to dispose of the drag; deleteLater keeps it
    // alive until the caller has finished with it.
    void execDrag(QDrag* drag) override
    {
        types << QString::fromLatin1(drag->mimeData()->data(QStringLiteral("Drag-Type")));
        ids << QString::fromLatin1(drag->mimeData()->data(QStringLiteral("Drag-FormID")));
        pixmap = drag->pixmap();
        drag->deleteLater();
    }
};

// Uses isHidden rather than isVisible, so a widget that is switched on counts even when its window
// is not on screen. A widget that is not found counts as hidden, so a misspelt name looks like a
// hidden label.
bool visible(QWidget* parent, const char* name)
{
    QWidget* w = parent->findChild<QWidget*>(QLatin1String(name));
    return w && !w->isHidden();
}

} // namespace

class TestPaneWidgets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { videotest::applyProgramStyle(); }
    void popupRestartsFullInterval();
    void errorPopupTimesOut();
    void viewOpensFolder_data();
    void viewOpensFolder();
    void viewWithoutFolderDoesNothing();
    void messageKindsSurviveRetranslation();
    void backgroundKinds_data();
    void backgroundKinds();
    void titleVisibility_data();
    void titleVisibility();
    void titlePrefixesOnlyWithRates();
    void titleRecordingAndDrag();
    void statusReadout_data();
    void statusReadout();
    void statusFilterEntry();
    void chunkPlacement_data();
    void chunkPlacement();
    void chunkText();
    void chineseTextsFinished();
};

// The second message must get the whole 400 ms. The check after both waits comes about 500 ms
// after the first showing, when the first interval is over, but only about 250 ms after the
// second, so the pop-up must still be there.
void TestPaneWidgets::popupRestartsFullInterval()
{
    ImageSaveInfoDlg dlg;
    dlg.setHideInterval(400);
    dlg.setMsgMode(EN_SNAPSHOT_FINISHED);
    dlg.setSavePath(QStringLiteral("/tmp/a"));
    dlg.show();
    QVERIFY(dlg.isShowing());
    testsupport::saveScreen(&dlg, QStringLiteral("videodisplay-popup-saved"));
    QTest::qWait(250);
    // Second event: the owner closes, refills and shows again.
    if (dlg.isShowing())
        dlg.close();
    QVERIFY(!dlg.isShowing());
    // A timer left running would close the second message about 150 ms after it appeared, when the
    // first 400 ms end.
    QVERIFY(!dlg.hideTimer().isActive());
    dlg.setMsgMode(EN_IMAGE_SAVING_START);
    dlg.setSavePath(QStringLiteral("/tmp/b"));
    dlg.show();
    QCOMPARE(dlg.textLabel()->text(), QStringLiteral("Image saving start !"));
    QTest::qWait(250);  // past the first event's end
    QVERIFY(dlg.isShowing());
    QVERIFY(dlg.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 2000);
    QVERIFY(!dlg.isShowing());
    QCOMPARE(dlg.savePath(), QStringLiteral("/tmp/b"));
}

void TestPaneWidgets::errorPopupTimesOut()
{
    ErrHintDlg dlg;
    dlg.setHideInterval(150);
    dlg.setMessage(3, QStringLiteral("Set parameter failed!"));
    dlg.show();
    testsupport::saveScreen(&dlg, QStringLiteral("videodisplay-popup-error"));
    QVERIFY(dlg.isShowing());
    // The label shows the message alone; the number passed with it, 3, does not appear in the
    // text.
    QCOMPARE(dlg.textLabel()->text(), QStringLiteral("Set parameter failed!"));
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.isShowing(), 2000);
    QVERIFY(!dlg.isVisible());
}

void TestPaneWidgets::viewOpensFolder_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<bool>("existing");
    QTest::newRow("plain") << QStringLiteral("pics") << true;
    // Some of these characters have a meaning of their own in a URL: unescaped, the hash would cut
    // the path off and %25 would turn into a plain percent sign.
    QTest::newRow("specials") << QStringLiteral("a%25 b#c+d=e&f/100%") << true;
    QTest::newRow("missing, created") << QStringLiteral("new/deeper/A_B") << false;
}

void TestPaneWidgets::viewOpensFolder()
{
    QFETCH(QString, sub);
    QFETCH(bool, existing);
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/" + sub;
    if (existing)
        QVERIFY(QDir().mkpath(folder));
    UrlCatcher catcher;
    ImageSaveInfoDlg dlg;
    QSignalSpy opened(&dlg, &ImageSaveInfoDlg::openUrl);
    dlg.setSavePath(folder);
    dlg.viewButton()->click();
    QCOMPARE(opened.count(), 1);
    QVERIFY(QDir(folder).exists());
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.first().toLocalFile(), QDir(folder).absolutePath());
}

// Without a path the button does nothing at all; with a path that cannot be made, the signal is
// still sent but no URL goes to the opener.
void TestPaneWidgets::viewWithoutFolderDoesNothing()
{
    UrlCatcher catcher;
    ImageSaveInfoDlg dlg;
    QSignalSpy opened(&dlg, &ImageSaveInfoDlg::openUrl);
    dlg.viewButton()->click();
    QCOMPARE(opened.count(), 0);
    // A folder that cannot be made: the signal, but nothing opened.
    QTemporaryDir tmp;
    // A plain file stands where the parent folder would have to be, so creating the folder fails
    // whatever rights the test runs with.
    QFile blocker(tmp.path() + "/file");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dlg.setSavePath(tmp.path() + "/file/sub");
    dlg.viewButton()->click();
    QCOMPARE(opened.count(), 1);
    QVERIFY(catcher.urls.isEmpty());
}

void TestPaneWidgets::messageKindsSurviveRetranslation()
{
    ImageSaveInfoDlg dlg;
    const QStringList texts{QStringLiteral("Snapshot finished !"), QStringLiteral("Image saving start !"),
                            QStringLiteral("Image saving finished !")};
    // The loop number is both the message kind and the index, so the texts must be listed in the
    // order of the enum values 0 to 2. Retranslating right after setting the kind must give the
    // same label again.
    for (int kind = 0; kind < 3; ++kind) {
        dlg.setMsgMode(EN_IMAGE_MSG_MODE(kind));
        dlg.retranslateUi();
        QCOMPARE(dlg.textLabel()->text(), texts.at(kind));
        QCOMPARE(dlg.viewButton()->text(), QStringLiteral("View"));
    }
    dlg.setMsgMode(EN_IMAGE_MSG_MODE(7));  // unknown kind: label unchanged
    dlg.retranslateUi();
    QCOMPARE(dlg.textLabel()->text(), texts.at(2));
}

void TestPaneWidgets::backgroundKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("1") << 1 << QStringLiteral("GigE driver is not installed.");
    QTest::newRow("2") << 2 << QStringLiteral("ERROR_STREAM_CHANNEL_ERROR");
    QTest::newRow("3") << 3 << QStringLiteral("NOT SUPPORTED IMAGE FORMAT");
    QTest::newRow("4") << 4 << QStringLiteral("Get AcquisitionMode Param failed.");
    QTest::newRow("5") << 5 << QString();
    QTest::newRow("stream refused") << int(CVideoBackgroundForm::kStreamRefused) << QStringLiteral("Open stream error.");
}

void TestPaneWidgets::backgroundKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    CVideoBackgroundForm panel;
    panel.resize(412, 311);
    panel.setErrorType(kind);
    panel.retranslateUi();
    panel.show();
    QCOMPARE(panel.errorLabel()->isVisible(), !text.isEmpty());
    if (!text.isEmpty())
        QCOMPARE(panel.errorLabel()->text(), text);
    // The panel is in one of two states: without a message the label is hidden and the frame
    // enabled, with a message the label is visible and the frame disabled.
    QCOMPARE(panel.backgroundFrame()->isEnabled(), text.isEmpty());
    if (kind == 3)
        testsupport::saveScreen(&panel, QStringLiteral("videodisplay-background-error"));
    // Cleared again.
    panel.setErrorType(0);
    QVERIFY(!panel.errorLabel()->isVisible());
    QVERIFY(panel.backgroundFrame()->isEnabled());
}

void TestPaneWidgets::titleVisibility_data()
{
    QTest::addColumn<int>("panes");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QString>("shown");  // of total, rate, band, display rate
    QTest::addColumn<bool>("button");
    // Each character stands for one label and a dash for a hidden one. Two and four panes drop the
    // total and the band, nine and sixteen drop all four labels. A maximised pane shows all four
    // whatever the count, but keeps its button, which only the single-pane row lacks.
    QTest::newRow("1") << 1 << false << QStringLiteral("TRBD") << false;
    QTest::newRow("2") << 2 << false << QStringLiteral("-R-D") << true;
    QTest::newRow("4") << 4 << false << QStringLiteral("-R-D") << true;
    QTest::newRow("9") << 9 << false << QStringLiteral("----") << true;
    QTest::newRow("16") << 16 << false << QStringLiteral("----") << true;
    QTest::newRow("16 maximised") << 16 << true << QStringLiteral("TRBD") << true;
    QTest::newRow("4 maximised") << 4 << true << QStringLiteral("TRBD") << true;
}

void TestPaneWidgets::titleVisibility()
{
    QFETCH(int, panes);
    QFETCH(bool, maximized);
    QFETCH(QString, shown);
    QFETCH(bool, button);
    CVideoTitleForm title;
    title.resize(640, 24);
    title.setDeviceName(QStringLiteral("SimReader-G3 [127.0.0.9]"));
    title.setPaneCount(panes);
    title.setMaximized(maximized);
    title.setStatistics({QStringLiteral("120"), QStringLiteral("30.00 fps"), QStringLiteral("12.5 Mbps"),
                         QStringLiteral("25.00 fps")});
    title.show();
    const char* names[] = {"lbRecvTotalCnt", "lbRecvFPS", "lbRecvBand", "lbDispFPS"};
    QString got;
    for (int i = 0; i < 4; ++i)
        got += visible(&title, names[i]) ? shown.at(i) == '-' ? QChar('?') : shown.at(i) : QChar('-');
    QCOMPARE(got, shown);
    QCOMPARE(visible(&title, "toolButton_MaximizeRestore"), button);
    QCOMPARE(title.maximizeButton()->isChecked(), maximized);
    const bool prefixes = shown != QLatin1String("----");
    QCOMPARE(title.label("lbRecv")->text(), prefixes ? QStringLiteral("Recv: ") : QString());
    QCOMPARE(title.label("lbDisp")->text(), prefixes ? QStringLiteral("Disp: ") : QString());
    if (panes == 4 || panes == 1 || panes == 9)
        testsupport::saveScreen(&title, QStringLiteral("videodisplay-title-%1%2").arg(panes).arg(maximized ? "-max" : ""));
    // A grid change ends maximised.
    title.setGridPaneCount(panes);
    // The count passed is the one already set, so the maximised rows show that the call itself,
    // not a new number, ends the state.
    QVERIFY(!title.isMaximized());
}

void TestPaneWidgets::titlePrefixesOnlyWithRates()
{
    CVideoTitleForm title;
    title.setPaneCount(1);
    QVERIFY(title.label("lbRecv")->text().isEmpty());
    // The total and the band are filled in but both rates are empty, and it takes a rate to bring
    // out its prefix.
    title.setStatistics({QStringLiteral("1"), QString(), QStringLiteral("0.0"), QString()});
    QVERIFY(title.label("lbRecv")->text().isEmpty());
    QVERIFY(title.label("lbDisp")->text().isEmpty());
    title.setStatistics({QStringLiteral("only three"), QStringLiteral("a"), QStringLiteral("b")});  // ignored
    // The list of three entries was dropped as a whole, so the total still reads 1 from the call
    // before.
    QCOMPARE(title.label("lbRecvTotalCnt")->text(), QStringLiteral("1"));
    title.setStatistics({QStringLiteral("2"), QStringLiteral("29.97"), QStringLiteral("1.0"), QStringLiteral("15.00")});
    QCOMPARE(title.label("lbRecv")->text(), QStringLiteral("Recv: "));
    QCOMPARE(title.label("lbDisp")->text(), QStringLiteral("Disp: "));
    title.retranslate();
    QCOMPARE(title.label("lbRecv")->text(), QStringLiteral("Recv: "));
}

void TestPaneWidgets::titleRecordingAndDrag()
{
    // The animation is named relative to the program folder.
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process, so it is set back at the end for the tests
    // that follow.
    QDir::setCurrent(QStringLiteral(TAVRIN_PROGRAM_DIR));
    QWidget pane;
    auto* title = new RecordingTitle(&pane);
    pane.resize(400, 300);
    title->resize(400, 24);
    title->setFormId(5);
    title->setPaneCount(4);
    pane.show();
    QVERIFY(!title->label("label_SaveImages")->isVisible());
    title->setRecording(true);
    QVERIFY(title->label("label_SaveImages")->isVisible());
    QVERIFY(title->recordingMovie().isValid());
    QCOMPARE(title->recordingMovie().state(), QMovie::Running);
    testsupport::saveScreen(title, QStringLiteral("videodisplay-title-recording"));
    title->setRecording(false);
    QCOMPARE(title->recordingMovie().state(), QMovie::Paused);
    QVERIFY(!title->label("label_SaveImages")->isVisible());

    const QPoint from(30, 10);
    // The drag starts at the full start distance and not before: with a distance of 10, a move of
    // 9 pixels is ignored and one of 10 starts it.
    const int d = QApplication::startDragDistance();
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, from);
    // The event is built by hand so that it carries the held left button; a move has no button of
    // its own, hence NoButton before it.
    QMouseEvent shortMove(QEvent::MouseMove, from + QPoint(d - 1, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &shortMove);
    QVERIFY(title->types.isEmpty());
    QMouseEvent longMove(QEvent::MouseMove, from + QPoint(d, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &longMove);
    QCOMPARE(title->types, QStringList{QStringLiteral("VideoForm")});
    QCOMPARE(title->ids, QStringList{QStringLiteral("5")});
    QCOMPARE(title->pixmap.size(), pane.size());
    QDir::setCurrent(previous);
}

// The rows differ only in the two flags: a point outside the image or a cursor off the surface
// blanks position, gray value and colour, while resolution and zoom stay.
void TestPaneWidgets::statusReadout_data()
{
    QTest::addColumn<bool>("inDisplay");
    QTest::addColumn<bool>("outside");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("over image") << true << false
                                << QStringList{"(12,34)", "Gray: 77", "RGB: (1,2,3)", "640 x 480    Zoom: 100.0%"};
    QTest::newRow("outside image") << true << true
                                   << QStringList{"( - , -)", "Gray: -", "RGB: (-,-,-)", "640 x 480    Zoom: 100.0%"};
    QTest::newRow("not over surface") << false << false
                                      << QStringList{"( - , -)", "Gray: -", "RGB: (-,-,-)", "640 x 480    Zoom: 100.0%"};
}

void TestPaneWidgets::statusReadout()
{
    QFETCH(bool, inDisplay);
    QFETCH(bool, outside);
    QFETCH(QStringList, texts);
    CVideoStatusForm bar;
    bar.resize(620, 30);
    bar.show();
    bar.setInDisplay(inDisplay);
    SDispStatusInfoEx info;
    info.bOutside = outside;
    info.nImageX = 12;
    info.nImageY = 34;
    info.nGrey = 77;
    info.nRed = 1;
    info.nGreen = 2;
    info.nBlue = 3;
    info.nWidth = 640;
    info.nHeight = 480;
    info.fZoomPercent = 100.0f;
    bar.updateReadout(info);
    QCOMPARE(bar.label("label_coordinate")->text(), texts.at(0));
    QCOMPARE(bar.label("label_Gray")->text(), texts.at(1));
    QCOMPARE(bar.label("label_RGB")->text(), texts.at(2));
    QCOMPARE(bar.label("label_ResolutionAndScale")->text(), texts.at(3));
    QVERIFY(!visible(&bar, "Btn_Filter"));
    if (inDisplay && !outside)
        testsupport::saveScreen(&bar, QStringLiteral("videodisplay-status"));
    bar.clearReadout();
    QVERIFY(bar.label("label_Gray")->text().isEmpty());
}

void TestPaneWidgets::statusFilterEntry()
{
    CVideoStatusForm bar;
    bar.show();
    bar.setInDisplay(true);
    QSignalSpy triggered(&bar, &CVideoStatusForm::actionTriggered);
    SDispStatusInfoEx info;
    info.nGrey = 10;
    info.fZoomPercent = 33.333f;
    bar.updateReadout(info);
    QCOMPARE(bar.label("label_Gray")->text(), QStringLiteral("Gray: 10"));
    bar.filterAction(1)->trigger();  // "Gray Value" off
    QCOMPARE(triggered.count(), 1);
    QVERIFY(!bar.label("label_Gray")->isVisible());
    info.nGrey = 99;
    bar.updateReadout(info);
    // A label that is filtered out is not only hidden but no longer updated, so it keeps 10 while
    // the readout brings 99; once switched on again, it takes the new value with the next update.
    QCOMPARE(bar.label("label_Gray")->text(), QStringLiteral("Gray: 10"));
    bar.filterAction(3)->trigger();  // "Resolution" off
    QCOMPARE(triggered.count(), 2);
    bar.updateReadout(info);
    QCOMPARE(bar.label("label_ResolutionAndScale")->text(), QStringLiteral("Zoom: 33.3%"));
    bar.filterAction(1)->trigger();  // on again
    QVERIFY(bar.label("label_Gray")->isVisible());
    bar.updateReadout(info);
    QCOMPARE(bar.label("label_Gray")->text(), QStringLiteral("Gray: 99"));
}

void TestPaneWidgets::chunkPlacement_data()
{
    QTest::addColumn<QPointF>("cursor");
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QPoint>("at");
    const QRect hd(0, 0, 1920, 1080);
    QTest::newRow("free") << QPointF(100, 100) << hd << QPoint(120, 120);
    // The view is 200 by 50 and sits 20 pixels right of and below the cursor. If that would bring
    // it closer than 30 pixels to the border, it goes to the other side of the cursor on that
    // axis: from x 1800 it would end at 2020, past 1890, so it starts at 1800 - 20 - 200 = 1580.
    QTest::newRow("right border") << QPointF(1800, 100) << hd << QPoint(1580, 120);
    QTest::newRow("bottom border") << QPointF(100, 1000) << hd << QPoint(120, 930);
    // The view ends at 1670 + 220 = 1890 and 980 + 70 = 1050, exactly 30 from each border, which
    // is still allowed; one pixel more on each axis, in the next row, flips both.
    QTest::newRow("just fits") << QPointF(1670, 980) << hd << QPoint(1690, 1000);
    QTest::newRow("one past") << QPointF(1671, 981) << hd << QPoint(1451, 911);
    // Fractions are dropped, not rounded: 10.9 with the offset of 20 gives 30, not 31.
    QTest::newRow("fractions truncate") << QPointF(10.9, 20.7) << hd << QPoint(30, 40);
    QTest::newRow("second screen") << QPointF(3700, 100) << QRect(0, 0, 3840, 1080) << QPoint(3480, 120);
}

void TestPaneWidgets::chunkPlacement()
{
    QFETCH(QPointF, cursor);
    QFETCH(QRect, desktop);
    QFETCH(QPoint, at);
    QCOMPARE(DisplayChunkDataDig::placement(cursor, QSize(200, 50), desktop), at);
}

void TestPaneWidgets::chunkText()
{
    SDispStatusInfoEx info;
    QVERIFY(DisplayChunkDataDig::composeText(info).isEmpty());
    // Five points go in but only the first four come out in the text; (1, 1) is left out.
    info.polygon << QPointF(10, 10) << QPointF(100, 10) << QPointF(100, 50) << QPointF(10, 50) << QPointF(1, 1);
    // The percent sequences could be altered if this text were used as a pattern for QString::arg;
    // they have to come out as they went in.
    info.strText = QStringLiteral("AB%2CD%1");
    info.strPpm = QStringLiteral("3.25");
    const QString text = DisplayChunkDataDig::composeText(info);
    QCOMPARE(text, QStringLiteral("Code: AB%2CD%1\nPPM: 3.25\nCoordinates: (10, 10) (100, 10) (100, 50) (10, 50) "));

    QWidget pane;
    DisplayChunkDataDig dlg(&pane);
    QVERIFY(!dlg.isVisible());
    dlg.setCursorPos(QPointF(100, 100));
    dlg.setChunkText(text);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.textLabel()->text(), text);
    QVERIFY(dlg.width() >= dlg.textLabel()->sizeHint().width());
    QVERIFY(dlg.height() >= dlg.textLabel()->sizeHint().height());
    testsupport::saveScreen(&dlg, QStringLiteral("videodisplay-chunk-view"));
    dlg.setChunkText(QString());
    QVERIFY(!dlg.isVisible());
    QVERIFY(dlg.textLabel()->text().isEmpty());
}

void TestPaneWidgets::chineseTextsFinished()
{
    QFile ts(QStringLiteral(TAVRIN_SOURCE_DIR "/src/gui/translations/tavrin_zh.ts"));
    QVERIFY(ts.open(QIODevice::ReadOnly));
    const QStringList contexts{"ImageSaveInfoDlg", "ErrHintDlg", "CVideoBackgroundForm", "CVideoTitleForm",
                               "CVideoStatusForm", "DisplayChunkDataDig", "CVideoControlForm", "CVideoMoreFuncForm",
                               "CVideoDisplayForm", "CVideoForm", "CMultiVideoForm"};
    QXmlStreamReader xml(&ts);
    QString context;
    QStringList seen, unfinished;
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation") && contexts.contains(context)) {
            seen << context;
            // The attribute is read before readElementText, which moves the reader on to the
            // closing tag. A translation counts as unfinished if it is marked so or has no text.
            const bool open = xml.attributes().value("type") == QLatin1String("unfinished");
            if (open || xml.readElementText().isEmpty())
                unfinished << context + ": " + source;
        }
    }
    // The loop also ends on a parse error, so without this check a file broken halfway could pass
    // as complete.
    QVERIFY(!xml.hasError());
    // A context with no entry at all has no unfinished ones either, so its absence has to be
    // caught separately.
    for (const QString& c : contexts)
        QVERIFY2(seen.contains(c), qPrintable(c));
    QVERIFY2(unfinished.isEmpty(), qPrintable(unfinished.join("; ")));

    QTranslator zh;
    QVERIFY(zh.load(QStringLiteral(TAVRIN_PROGRAM_DIR "/Language/chinese/tavrin_zh.qm")));
    QVERIFY(!zh.translate("CVideoBackgroundForm", "NOT SUPPORTED IMAGE FORMAT").isEmpty());
}

QTEST_MAIN(TestPaneWidgets)
#include "tst_pane_widgets.moc"
