// The region editor end to end on a simulated reader: picture 1224 x 1024 of a
// 2448 x 2048 sensor (scale 0.5), Region1 enabled as "Gate", region matching on.
#include "RegionsFixture.h"
#include "Screens.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/RegionEdit/GridDialogs.h"
#include "UIComponent/RegionEdit/MultiRectView.h"
#include "UIComponent/RegionEdit/RegionRoi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QtTest>

using namespace regionstest;

namespace {
// Events go through sendEvent, which runs the widget's handlers before it returns, so the reader's
// log and the rig's fields can be checked right after the call. p is in widget coordinates, and
// mapToGlobal supplies the matching screen position.
void mouse(QWidget* w, QEvent::Type type, const QPoint& p)
{
    // button() names the button whose change caused the event, and by Qt's convention a move has
    // none.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // buttons() is the state after the event, so a release no longer counts the left button.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, p, w->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
// Plays a whole left-button drag in widget coordinates. The move to the midpoint makes the pointer
// travel in two steps instead of jumping straight to the end.
void drag(QWidget* w, QPoint from, QPoint to)
{
    mouse(w, QEvent::MouseButtonPress, from);
    mouse(w, QEvent::MouseMove, (from + to) / 2);
    mouse(w, QEvent::MouseMove, to);
    mouse(w, QEvent::MouseButtonRelease, to);
}

QImage picture(int w = 1224, int h = 1024)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(70, 80, 90));
    QPainter p(&image);
    p.setPen(QPen(QColor(220, 220, 220), 6));
    // Each line leans 300 pixels to the right over the full height. The default width gives nine
    // of them, starting at x = 0, 150 and so on up to 1200; the last ones run past the right
    // border and are clipped.
    for (int x = 0; x < w; x += 150)
        p.drawLine(x, 0, x + 300, h);
    return image;
}

struct EditorRig {
    // Declared before the editor, so it is destroyed after it and the device outlives the widget
    // working on it.
    Reader r;
    RegionRoi editor;
    // Texts of the message boxes in the order they came up, which lets a test check both the
    // wording and how many there were.
    QStringList messages;
    QStringList nameAnswers; // answers of the name dialogs, in order; "<cancel>" cancels
    // Counts the name dialogs and is also the index of the next entry in nameAnswers.
    int nameDialogs = 0;
    // Handles dialogs that are neither a message box nor a name dialog; what it returns becomes
    // the dialog's result.
    std::function<int(QDialog*)> other;
    // Last member on purpose of order: the fields its callback uses are built before it and
    // destroyed after it.
    tavrin::ScopedDialogAnswerer answerer;

    explicit EditorRig(bool match = true)
        : answerer([this](QDialog* d) { return answer(d); })
    {
        r.set("CodeRegionMatchEnable", match ? "true" : "false");
        // Edges are sensor pixels. At scale 0.5 the square 400..800 appears as 200..400 in the
        // editor, the numbers the tests expect in the corner boxes.
        r.setRect(regionKind(), 1, true, 400, 400, 800, 800);
        // The call names no region, so it depends on the selector standing on Region1 after the
        // line above. Setting another region in between would send the name elsewhere.
        r.set("CodeRegionUserName", "Gate");
    }
    // Changes a test makes on the reader before this call are part of what the editor loads; later
    // ones happen behind its back.
    void open(const QImage& image = picture(), double scale = 0.5)
    {
        editor.setTitle("Area ROI");
        editor.setImage(image);
        editor.setDevice(r.device, scale, scale);
        // Cleared after setDevice and before show, so the log holds what showing the editor and
        // the test's own actions write, not the loading.
        r.clearLog();
        editor.show();
        QCoreApplication::processEvents();
    }
    // Decides by the kind of dialog, and the order matters: message boxes are taken out first,
    // then name dialogs, and the rest goes to other. The return value is the result the dialog's
    // caller sees.
    int answer(QDialog* d)
    {
        if (qobject_cast<CCommonMessageBox*>(d)) {
            messages << messageText(d);
            return tavrin::MsgOk;
        }
        if (d->objectName() == "SetRegionName" || d->findChild<QLineEdit*>("lineEdit_name")) {
            // Once the prepared answers are used up, the dialog is cancelled. A test that sets
            // none can therefore still count an unexpected dialog without adding a region by
            // accident.
            const QString text = nameDialogs < nameAnswers.size() ? nameAnswers[nameDialogs] : "<cancel>";
            // A cancelled dialog counts as well, so nameDialogs tells whether the user was asked,
            // not whether a name was given.
            ++nameDialogs;
            d->show();
            if (text == "<cancel>") {
                // Pressing the dialog's own buttons runs its own checks and closing code, and
                // result() below then reports what that code decided.
                click(d, "pushButton_cancel");
            } else {
                d->findChild<QLineEdit*>("lineEdit_name")->setText(text);
                click(d, "pushButton_ok");
            }
            return d->result();
        }
        // 0 equals QDialog::Rejected, so a dialog nobody planned for counts as dismissed.
        return other ? other(d) : 0;
    }
    // Looks a control up by type and object name. findChild gives null when either does not match,
    // and the tests use the pointer unchecked, so renaming a control in the form crashes here
    // instead of failing a comparison.
    template <class T> T* child(const char* name) { return editor.findChild<T*>(QLatin1String(name)); }
    CMultiROIDrawableImageView* view() { return editor.view(); }
    // Lets tests speak in picture pixels whatever zoom the view has, by mapping an empty rectangle
    // and taking its corner. Rounding to a whole widget pixel costs some accuracy, which is why
    // edges set by dragging are compared within 8 sensor pixels.
    QPoint widgetPoint(QPointF display) { return view()->displayToWidget(QRectF(display, QSizeF(0, 0))).topLeft().toPoint(); }
    // setValue alone does not emit editingFinished, so the signal is sent by hand to act like a
    // user leaving the box.
    void edit(QSpinBox* box, int value)
    {
        box->setValue(value);
        emit box->editingFinished();
    }
    QStringList logWith(const QString& prefix)
    {
        QStringList lines;
        for (const QString& line : r.log())
            if (line.startsWith(prefix))
                lines << line;
        return lines;
    }
};
} // namespace

// QtTest runs initTestCase once and then the other slots in order. Each of those builds its own
// editor, so no region or selector state carries over between them.
class TestRegionsEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyStyle(); }

    // Repeats the steps of open() by hand, because the saved flag has to be set after loading but
    // before the editor is shown.
    void openingWritesNothing()
    {
        EditorRig rig;
        QVERIFY(rig.r.ok());
        rig.editor.setTitle("Area ROI");
        rig.editor.setImage(picture());
        rig.editor.setDevice(rig.r.device, 0.5, 0.5);
        rig.r.clearLog();
        // Set to true so that anything during show() that marks the configuration as changed is
        // noticed, even if it leaves no line in the log.
        rig.r.device->setConfigSaved(true);
        rig.editor.show();
        QCoreApplication::processEvents();
        QCOMPARE(rig.r.log(), QStringList());
        QVERIFY(rig.r.device->isConfigSaved());
        QCOMPARE(rig.view()->labels(), QStringList{"1:Gate"});
        // The list offers all ten regions, enabled or not, while the view labels just the enabled
        // one.
        QCOMPARE(rig.child<QComboBox>("comboBox_areaName")->count(), 10);
        QCOMPARE(rig.child<QComboBox>("comboBox_areaName")->currentText(), QString("Region1"));
        QCOMPARE(rig.child<QLineEdit>("lineEdit_CodeRegionUserName")->text(), QString("Gate"));
        QVERIFY(!rig.child<QLineEdit>("lineEdit_CodeRegionUserName")->isEnabled());
        QCOMPARE(rig.child<QSpinBox>("spinBox_CodeRegionLeftTopX")->value(), 200);
        QCOMPARE(rig.child<QSpinBox>("spinBox_CodeRegionRightBottomY")->value(), 400);
        QCOMPARE(rig.child<QComboBox>("comboBox_CodeRegionMatchCriterion")->count(), 3);
        QCOMPARE(rig.child<QComboBox>("comboBox_CodeRegionMatchCriterion")->itemText(0), QString("Center"));
        QVERIFY(!testsupport::saveScreen(&rig.editor, "regions-editor").isEmpty());
        rig.child<QCheckBox>("checkBox_advanced")->setChecked(true);
        QVERIFY(!testsupport::saveScreen(&rig.editor, "regions-editor-advanced").isEmpty());
        // Unfolding the advanced settings must not write anything either.
        QCOMPARE(rig.r.log(), QStringList());
    }

    // The reader refuses a pair of edges that is inverted, even for a moment. Moving 300 display
    // pixels down is 600 on the sensor, so Top goes from 400 to about 1000 while the old Bottom is
    // still 800; Bottom has to be written first.
    void dragLandsInSafeOrder()
    {
        EditorRig rig;
        QVERIFY(rig.r.ok());
        rig.open();
        // Region1 (display 200..400) dragged down by 300 display pixels: past its own bottom.
        const QPoint from = rig.widgetPoint({300, 300}), to = rig.widgetPoint({300, 600});
        drag(rig.view(), from, to);
        const QStringList log = rig.r.log();
        QCOMPARE(log.size(), 5);
        QCOMPARE(log[0], QString("CodeRegionSelector=Region1"));
        QVERIFY2(log[1].startsWith("CodeRegionBottom=") && log[2].startsWith("CodeRegionTop="), qPrintable(log.join(' ')));
        QVERIFY(log[3].startsWith("CodeRegionLeft=") && log[4].startsWith("CodeRegionRight="));
        const QStringList edges = rig.r.edges(regionKind(), 1).split(',');
        // edges() gives left, top, right, bottom, so index 1 is Top and index 3 is Bottom.
        QVERIFY2(edges[1].toInt() > 800 && qAbs(edges[1].toInt() - 1000) <= 8, qPrintable(edges.join(',')));
        // The position has a tolerance but the height has none: a move must not change the size
        // through rounding.
        QCOMPARE(edges[3].toInt() - edges[1].toInt(), 400);
        QCOMPARE(rig.child<QSpinBox>("spinBox_CodeRegionLeftTopY")->value(), edges[1].toInt() / 2);

        // And back up: Top first.
        rig.r.clearLog();
        // On the way back the new Bottom of about 800 lies above the old Top of about 1000, so now
        // Top must go first. Region1 is still selected, hence no selector line precedes it.
        drag(rig.view(), to, from);
        QVERIFY(rig.r.log().value(0).startsWith("CodeRegionTop="));
        const int top = rig.r.edges(regionKind(), 1).split(',')[1].toInt();
        QVERIFY2(qAbs(top - 400) <= 8, qPrintable(QString::number(top)));
    }

    // Drawing on an empty spot takes the first free entry. Region1 is in use, so the new rectangle
    // becomes Region2, and both the view and the list move their selection to it.
    void drawAddsANamedRegion()
    {
        EditorRig rig;
        QVERIFY(rig.r.ok());
        rig.open();
        rig.nameAnswers = QStringList{"Dock A"};
        drag(rig.view(), rig.widgetPoint({700, 600}), rig.widgetPoint({1000, 900}));
        QCOMPARE(rig.nameDialogs, 1);
        const QStringList log = rig.r.log();
        QCOMPARE(log.value(0), QString("CodeRegionSelector=Region2"));
        QVERIFY(log.contains("CodeRegionUserName=Dock A"));
        QVERIFY(log.contains("CodeRegionEnable=true"));
        QCOMPARE(rig.r.entryValue(regionKind(), 2, "CodeRegionEnable"), QString("true"));
        const QStringList edges = rig.r.edges(regionKind(), 2).split(',');
        // Display 700 and 900 divided by the scale 0.5 give 1400 for Left and 1800 for Bottom.
        QVERIFY(qAbs(edges[0].toInt() - 1400) <= 8 && qAbs(edges[3].toInt() - 1800) <= 8);
        QCOMPARE(rig.view()->labels(), (QStringList{"1:Gate", "2:Dock A"}));
        QCOMPARE(rig.view()->selectedName(), QString("Region2"));
        QCOMPARE(rig.child<QComboBox>("comboBox_areaName")->currentText(), QString("Region2"));
    }

    // The name is asked for before anything reaches the camera. Cancelling therefore needs no
    // undo: no selector write, no leftover rectangle in the view and no selection.
    void cancelledNameWritesNothing()
    {
        EditorRig rig;
        QVERIFY(rig.r.ok());
        rig.open();
        rig.nameAnswers = QStringList{"<cancel>"};
        drag(rig.view(), rig.widgetPoint({700, 600}), rig.widgetPoint({1000, 900}));
        QCOMPARE(rig.nameDialogs, 1);
        QCOMPARE(rig.r.log(), QStringList());
        QCOMPARE(rig.view()->labels(), QStringList{"1:Gate"});
        QVERIFY(rig.view()->selectedName().isEmpty());
    }

    // With all ten regions enabled the limit is checked before the name dialog, so the user is not
    // asked for a name that cannot be used.
    void overLimitOpensNoNameDialog()
    {
        EditorRig rig;
        QVERIFY(rig.r.ok());
        // These small rectangles stay in the top left corner, at most 70 display pixels from the
        // left, which leaves the area of the drag below empty.
        for (int i = 2; i <= 10; ++i)
            rig.r.setRect(regionKind(), i, true, 10 * i, 10, 10 * i + 40, 50);
        rig.open();
        drag(rig.view(), rig.widgetPoint({700, 600}), rig.widgetPoint({1000, 900}));
        QCOMPARE(rig.nameDialogs, 0);
        QCOMPARE(rig.messages, QStringList{"Fail to add region, over Limit!"});
        QCOMPARE(rig.r.log(), QStringList());
    }

    // Six regions are enabled beforehand, so four entries are free, while a 3 x 2 grid asks for
    // six. The four that fit are created, and the two left over produce one message, not two.
    void gridStopsAtTheLimit()
    {
        EditorRig rig;
        QVERIFY(rig.r.ok());
        for (int i = 2; i <= 6; ++i)
            rig.r.setRect(regionKind(), i, true, 10 * i, 10, 10 * i + 40, 50);
        rig.open();
        rig.other = [](QDialog* d) {
            if (!qobject_cast<CGridConfgDlg*>(d))
                return 0;
            d->show();
            d->findChild<QSpinBox*>("spinBox_Row")->setValue(3);
            d->findChild<QSpinBox*>("spinBox_column")->setValue(2);
            d->findChild<QPushButton*>("btnOK")->click();
            return d->result();
        };
        click(&rig.editor, "btnGrid");
        QVERIFY(rig.view()->isGridMode());
        QVERIFY(!testsupport::saveScreen(&rig.editor, "regions-editor-grid").isEmpty());
        // The grid dialog just enters grid mode; saving in the view is what turns the cells into
        // regions.
        rig.view()->findChild<QToolButton*>("btnSave")->click();
        // QTRY_COMPARE keeps the event loop running while it waits, so the message may also arrive
        // after click() has returned.
        QTRY_COMPARE(rig.messages, QStringList{"Fail to add region, over Limit!"});
        for (int i = 7; i <= 10; ++i) {
            QCOMPARE(rig.r.entryValue(regionKind(), i, "CodeRegionEnable"), QString("true"));
            // Grid regions get their entry name, such as Region7, as user name and open no name
            // dialog.
            QCOMPARE(rig.r.entryValue(regionKind(), i, "CodeRegionUserName"), QString("Region%1").arg(i));
        }
        QCOMPARE(rig.view()->labels().size(), 10);
        QCOMPARE(rig.nameDialogs, 0);
    }

    // Left must stay strictly below right and top strictly below bottom. A refused value brings up
    // a message, puts the old number back and writes no edge; one pixel further in is accepted.
    void cornerBoxes()
    {
        EditorRig rig;
        QVERIFY(rig.r.ok());
        rig.open();
        auto* leftX = rig.child<QSpinBox>("spinBox_CodeRegionLeftTopX");
        rig.edit(leftX, 400); // equal to the right edge
        QCOMPARE(rig.messages, QStringList{"Failed to set property value, please check!"});
        QCOMPARE(leftX->value(), 200);
        QCOMPARE(rig.logWith("CodeRegionLeft"), QStringList());
        rig.edit(leftX, 399);
        QCOMPARE(rig.messages.size(), 1);
        // 399 display pixels divided by 0.5 give 798 on the sensor; the other three edges keep
        // their values.
        QCOMPARE(rig.r.edges(regionKind(), 1), QString("798,400,800,800"));
        auto* bottomY = rig.child<QSpinBox>("spinBox_CodeRegionRightBottomY");
        rig.edit(bottomY, 200); // equal to the top edge
        QCOMPARE(rig.messages.size(), 2);
        QCOMPARE(bottomY->value(), 400);
        rig.edit(bottomY, 201);
        QCOMPARE(rig.r.edges(regionKind(), 1), QString("798,400,800,402"));
    }

    // Switching a region off removes its label and locks its inputs; switching it on again reads
    // it afresh from the camera.
    void enableBox()
    {
        EditorRig rig;
        QVERIFY(rig.r.ok());
        rig.open();
        auto* enable = rig.child<QCheckBox>("checkBox_CodeRegionEnable");
        enable->setChecked(false);
        // Opening wrote no selector, so the first change has to select Region1 before it can write
        // the flag. The second change further down finds it selected and writes the flag alone.
        QCOMPARE(rig.r.log(), (QStringList{"CodeRegionSelector=Region1", "CodeRegionEnable=false"}));
        QVERIFY(!rig.child<QSpinBox>("spinBox_CodeRegionExpectedCodeNum")->isEnabled());
        QVERIFY(!rig.child<QLineEdit>("lineEdit_CodeRegionNoReadString")->isEnabled());
        QVERIFY(rig.view()->labels().isEmpty());
        rig.r.clearLog();
        // Changed directly on the reader, so the editor can learn the new name only by reading it
        // again.
        rig.r.set("CodeRegionUserName", "Renamed elsewhere");
        enable->setChecked(true);
        QCOMPARE(rig.r.log(), QStringList{"CodeRegionEnable=true"});
        QVERIFY(rig.child<QSpinBox>("spinBox_CodeRegionExpectedCodeNum")->isEnabled());
        QCOMPARE(rig.child<QLineEdit>("lineEdit_CodeRegionUserName")->text(), QString("Renamed elsewhere"));
    }

    // On a disabled region, edits of the expected count and the no-read string are held back,
    // while the user name output flag is still written.
    void disabledRegionKeepsCountAndStrings()
    {
        EditorRig rig;
        QVERIFY(rig.r.ok());
        rig.open();
        rig.child<QComboBox>("comboBox_areaName")->setCurrentIndex(2); // Region3, disabled
        QCOMPARE(rig.r.log(), QStringList{"CodeRegionSelector=Region3"});
        rig.r.clearLog();
        auto* count = rig.child<QSpinBox>("spinBox_CodeRegionExpectedCodeNum");
        // Unlocked by hand, so that it is not the locked box that explains why no count is
        // written.
        count->setEnabled(true);
        // Picks a number different from the current one, since setting the same value would emit
        // no change signal and prove nothing.
        count->setValue(count->value() == 3 ? 4 : 3);
        auto* noRead = rig.child<QLineEdit>("lineEdit_CodeRegionNoReadString");
        noRead->setText("nothing");
        emit noRead->editingFinished();
        rig.child<QCheckBox>("checkBox_CodeRegionUserNameOutput")->setChecked(true);
        QCOMPARE(rig.r.log(), QStringList{"CodeRegionUserNameOutputEnable=true"});
    }

    // Choosing from the list selects the region on the camera, reads it again and marks it in the
    // view.
    void areaListAndViewSelection()
    {
        EditorRig rig;
        QVERIFY(rig.r.ok());
        rig.r.setRect(regionKind(), 4, true, 1400, 1400, 1800, 1800);
        rig.open();
        // The reader already stands on Region4 now, but the editor does not know it and still
        // writes the selector.
        rig.r.set("CodeRegionSelector", "Region4");
        rig.r.set("CodeRegionUserName", "Fresh");
        rig.r.clearLog();
        rig.child<QComboBox>("comboBox_areaName")->setCurrentIndex(3);
        QCOMPARE(rig.r.log(), QStringList{"CodeRegionSelector=Region4"});
        QCOMPARE(rig.child<QLineEdit>("lineEdit_CodeRegionUserName")->text(), QString("Fresh"));
        QCOMPARE(rig.view()->selectedName(), QString("Region4"));
        // Clicking the same region in the view: nothing written, nothing re-read.
        rig.r.clearLog();
        const QPoint inside = rig.widgetPoint({800, 800});
        // The region covers 700..900 on the display, so this point is its centre. Press and
        // release on one spot make a click without a move, and no edges may be written for it.
        mouse(rig.view(), QEvent::MouseButtonPress, inside);
        mouse(rig.view(), QEvent::MouseButtonRelease, inside);
        QCOMPARE(rig.view()->selectedName(), QString("Region4"));
        QCOMPARE(rig.r.log(), QStringList());
    }

    // The ranges come from the picture alone, without a device. For a width of 1280 the last pixel
    // is 1279, and the left corner stops one short of it at 1278, which leaves room for a right
    // edge beyond it.
    void cornerRanges()
    {
        EditorRig rig;
        QVERIFY(rig.editor.setImage(picture(1280, 960)));
        // An empty image is refused, and the ranges of the previous picture stay in force, as the
        // checks below show.
        QVERIFY(!rig.editor.setImage(QImage()));
        auto* leftX = rig.child<QSpinBox>("spinBox_CodeRegionLeftTopX");
        auto* rightX = rig.child<QSpinBox>("spinBox_CodeRegionRightBottomX");
        QCOMPARE(leftX->maximum(), 1278);
        QCOMPARE(rightX->maximum(), 1279);
        QCOMPARE(rig.child<QSpinBox>("spinBox_CodeRegionLeftTopY")->maximum(), 958);
        QCOMPARE(leftX->toolTip(), QString("Max:1278"));
        QCOMPARE(rightX->toolTip(), QString("Max:1279"));
    }

    // Without a device there are no names to show for the match criteria, so the box falls back to
    // plain numbers. The area list stays empty and the grid button is locked.
    void withoutDevice()
    {
        RegionRoi editor;
        editor.setImage(picture());
        editor.show();
        auto* criterion = editor.findChild<QComboBox*>("comboBox_CodeRegionMatchCriterion");
        QCOMPARE(criterion->count(), 3);
        QCOMPARE(criterion->itemText(0), QString("2"));
        QCOMPARE(criterion->itemText(2), QString("4"));
        QCOMPARE(editor.findChild<QLineEdit*>("lineEdit_CodeRegionGoodReadString")->maxLength(), 32);
        QCOMPARE(editor.findChild<QComboBox*>("comboBox_areaName")->count(), 0);
        QVERIFY(!editor.findChild<QPushButton*>("btnGrid")->isEnabled());
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestRegionsEditor)
#include "tst_regions_editor.moc"
