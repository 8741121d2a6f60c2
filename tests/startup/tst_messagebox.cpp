// Message boxes: button masks, results, default button, form, text handling.
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UIComponent/Modal/ModalSeam.h"

#include "Screens.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

namespace {
// Answers a modal box by showing it and doing `action` on it; returns the loop result.
tavrin::DialogAnswerer answerWith(std::function<void(QDialog*)> action)
{
    // The action is captured by copy, because the returned answerer outlives this call. Locals
    // that an action itself captures by reference must live as long as the answerer that holds it.
    return [action](QDialog* d) {
        d->show();
        // A box that is not exposed in time only gets a warning, and the action still runs on it.
        if (!QTest::qWaitForWindowExposed(d))
            qWarning("dialog not exposed");
        action(d);
        // QDialog::result is not virtual, so through this pointer it gives the plain dialog code,
        // Accepted or Rejected, and not the button code that exec must return (see clickResult).
        return d->result();
    };
}

// The key goes to the dialog itself and not to the child with the focus, so the dialog's own key
// handling decides: Enter looks for the default button, Escape rejects.
void pressKey(QDialog* d, Qt::Key key) { QTest::keyClick(d, key); }

template <typename T>
T* child(QObject* parent, const char* name)
{
    // The search goes through all levels below the parent and matches type and object name
    // together. It gives null when nothing matches, so the object names in the forms and the names
    // used here must change together.
    return parent->findChild<T*>(QLatin1String(name));
}
} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a _data partner once for
// each of its rows. The boxes run modally are answered by a ScopedDialogAnswerer, so no test waits
// for a user.
class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void buttonMask_data();
    void buttonMask();
    void clickResult_data();
    void clickResult();
    void closedByTitleBarGivesZero();
    void form();
    void textAlignment();
    void showMessageBoxWrapsText();
    void detailIsPlainAndShownOnlyWhenGiven();
    void detailShowsTheWholeReason_data();
    void detailShowsTheWholeReason();
    void escapeHelper_data();
    void escapeHelper();
    void moreConfigBox();
    void messageTextKeepsTheFontSize_data();
    void messageTextKeepsTheFontSize();
};

void TestMessageBox::buttonMask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<int>("enterResult");
    // Without buttons Enter has nothing to press, and the result stays 0.
    QTest::newRow("none") << 0 << QStringList{} << 0;
    QTest::newRow("ok") << 0x400 << QStringList{"btnOK"} << 0x400;
    // The mask bits have the values of QMessageBox's standard buttons: 0x400 Ok, 0x4000 Yes,
    // 0x10000 No, 0x400000 Cancel. So 0x400400 is Ok and Cancel together.
    QTest::newRow("ok cancel") << 0x400400 << QStringList{"btnOK", "btnCancel"} << 0x400;
    // Yes is an auto-default button with the focus: Enter presses it.
    QTest::newRow("yes no") << (0x4000 | 0x10000) << QStringList{"btnYes", "btnNo"} << 0x4000;
    // With both OK and Yes in the mask, Enter must go to OK.
    QTest::newRow("all") << (0x400 | 0x4000 | 0x10000 | 0x400000)
                         << QStringList{"btnOK", "btnCancel", "btnYes", "btnNo"} << 0x400;
}

void TestMessageBox::buttonMask()
{
    QFETCH(int, mask);
    QFETCH(QStringList, visible);
    QFETCH(int, enterResult);
    QStringList shown;
    tavrin::ScopedDialogAnswerer answer(answerWith([&](QDialog* d) {
        // This needs the box shown, since children of a hidden dialog are never visible. The order
        // of the names matters too: the list is compared with the row's, which is written as OK,
        // Cancel, Yes, No.
        for (const char* name : {"btnOK", "btnCancel", "btnYes", "btnNo"})
            if (child<QPushButton>(d, name)->isVisible())
                shown << QLatin1String(name);
        pressKey(d, Qt::Key_Return);
    }));
    QCOMPARE(showMessageBox(QStringLiteral("Save?"), nullptr, mask, 4), enterResult);
    QCOMPARE(shown, visible);

    // Escape never counts as a button.
    tavrin::ScopedDialogAnswerer escape(answerWith([](QDialog* d) { pressKey(d, Qt::Key_Escape); }));
    // The first answerer is still in scope here, so the check relies on the newer one being asked:
    // Enter would give 0x400 in the "ok" row, where 0 is expected.
    QCOMPARE(showMessageBox(QStringLiteral("Save?"), nullptr, mask, 4), 0);
}

void TestMessageBox::clickResult_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("code");
    // One click has two results: the button's own code from the box, and Accepted or Rejected from
    // the QDialog below it. For No these are 0x10000 and Rejected.
    QTest::addColumn<int>("dialogResult");
    QTest::newRow("ok") << "btnOK" << 0x400 << int(QDialog::Accepted);
    QTest::newRow("yes") << "btnYes" << 0x4000 << int(QDialog::Accepted);
    QTest::newRow("no") << "btnNo" << 0x10000 << int(QDialog::Rejected);
    QTest::newRow("cancel") << "btnCancel" << 0x400000 << int(QDialog::Rejected);
}

void TestMessageBox::clickResult()
{
    QFETCH(QString, button);
    QFETCH(int, code);
    QFETCH(int, dialogResult);
    CCommonMessageBox box;
    box.setButtons(0x400 | 0x4000 | 0x10000 | 0x400000);
    // -1 is neither Accepted (1) nor Rejected (0), so the last comparison fails if the answerer
    // never ran.
    int loop = -1;
    tavrin::ScopedDialogAnswerer answer(answerWith([&](QDialog* d) {
        QTest::mouseClick(d->findChild<QPushButton*>(button), Qt::LeftButton);
        loop = d->QDialog::result();
    }));
    // Before any click the result is 0, the same value as for a box closed without a button; after
    // exec it keeps the code of the button pressed.
    QCOMPARE(box.result(), 0);
    QCOMPARE(box.exec(), code);
    QCOMPARE(box.result(), code);
    QCOMPARE(loop, dialogResult);
}

void TestMessageBox::closedByTitleBarGivesZero()
{
    tavrin::ScopedDialogAnswerer answer(answerWith([](QDialog* d) {
        auto* bar = child<CCommonTitleBar>(d, "titleBar");
        auto* close = child<QToolButton>(bar, "btnClose");
        // A failed QVERIFY returns from the lambda only, which works because the action returns
        // void. The failure is recorded, and the test goes on after the box.
        QVERIFY(close->isVisible());
        QVERIFY(!child<QToolButton>(bar, "btnMin")->isVisible());
        QVERIFY(!child<QToolButton>(bar, "btnMax")->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!d->isVisible());
    }));
    QCOMPARE(showMessageBox(QStringLiteral("No buttons"), nullptr, 0, 1), 0);
}

void TestMessageBox::form()
{
    CCommonMessageBox box;
    QCOMPARE(box.objectName(), QStringLiteral("CCommonMessageBox"));
    QCOMPARE(box.size(), QSize(492, 381));
    QCOMPARE(box.windowTitle(), QCoreApplication::applicationName()); // not the form's placeholder
    // 0x803 is Qt::Dialog (0x3) with Qt::FramelessWindowHint (0x800). The mask drops the other
    // window hints, so they may change without failing this.
    QCOMPARE(int(box.windowFlags() & (Qt::WindowType_Mask | Qt::FramelessWindowHint)), 0x803);
    auto* bar = child<CCommonTitleBar>(&box, "titleBar");
    QVERIFY(bar);
    QCOMPARE(bar->minimumHeight(), 36);
    QCOMPARE(bar->maximumHeight(), 36);
    QVERIFY(!bar->isMaximizeEnabled());
    QCOMPARE(child<QLabel>(bar, "lbTitle")->text(), QCoreApplication::applicationName());
    for (const char* name : {"mainFrame", "line", "line_2", "buttonsFrame"})
        QVERIFY2(child<QFrame>(&box, name), name);
    QCOMPARE(child<QFrame>(&box, "buttonsFrame")->maximumHeight(), 32);
    auto* detail = child<QTextEdit>(&box, "textEdit");
    QVERIFY(detail->isReadOnly());
    // The box is never shown in this test, so isVisible would be false for every child. isHidden
    // tells whether the field itself was hidden.
    QVERIFY(detail->isHidden());
    for (const char* name : {"btnOK", "btnCancel", "btnYes", "btnNo"}) {
        auto* b = child<QPushButton>(&box, name);
        QVERIFY2(b, name);
        QCOMPARE(b->minimumHeight(), 32);
        // A new box has no default button; setButtons chooses it from the mask, as checked below
        // with OK as default and Yes as auto-default.
        QVERIFY(!b->autoDefault());
        QVERIFY(!b->isDefault());
    }
    QCOMPARE(child<QPushButton>(&box, "btnOK")->text(), QStringLiteral("OK"));
    box.setButtons(0x400 | 0x4000);
    QVERIFY(child<QPushButton>(&box, "btnOK")->isDefault());
    QVERIFY(child<QPushButton>(&box, "btnYes")->autoDefault());
    box.setIcon(3);
    QCOMPARE(child<QLabel>(&box, "lbIcon")->property("icon").toInt(), 3);
}

void TestMessageBox::textAlignment()
{
    CCommonMessageBox box;
    auto* msg = child<QLabel>(&box, "lbMsg");
    box.setText(QStringLiteral("one line"));
    // The whole alignment is compared, so a vertical flag would fail it as well. A line break in
    // the text is what switches from centred to left.
    QCOMPARE(msg->alignment(), Qt::Alignment(Qt::AlignHCenter));
    box.setText(QStringLiteral("first\nsecond"));
    QCOMPARE(msg->alignment(), Qt::Alignment(Qt::AlignLeft));
}

void TestMessageBox::showMessageBoxWrapsText()
{
    QString shown;
    int icon = 0;
    // This answerer does not show the box: text and property can be read from a hidden dialog, and
    // the returned 0 stands for the loop's result.
    tavrin::ScopedDialogAnswerer answer([&](QDialog* d) {
        shown = child<QLabel>(d, "lbMsg")->text();
        icon = child<QLabel>(d, "lbIcon")->property("icon").toInt();
        return 0;
    });
    // A caller's own font tags are wrapped once more; their sizes do not reach the label.
    showMessageBox(QStringLiteral("<font size='8'>Save Config failed.</font>"), nullptr, 0x400, 3);
    QCOMPARE(shown, QStringLiteral("<font><font>Save Config failed.</font></font>"));
    QCOMPARE(icon, 3);
}

void TestMessageBox::detailIsPlainAndShownOnlyWhenGiven()
{
    CCommonMessageBox box;
    auto* detail = child<QTextEdit>(&box, "textEdit");
    box.setDetail(QString());
    QVERIFY(detail->isHidden());
    box.setDetail(QStringLiteral("<b>cam-1</b>, cam-2"));
    QVERIFY(!detail->isHidden());
    // Getting the tags back proves the text was set as plain text; read as HTML it would come out
    // as "cam-1, cam-2".
    QCOMPARE(detail->toPlainText(), QStringLiteral("<b>cam-1</b>, cam-2"));
}

// The detail field holds a reason of a few lines whole; a very long one scrolls in a field
// of at most ten lines.
void TestMessageBox::detailShowsTheWholeReason_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("whole");
    QTest::newRow("one line") << 1 << true;
    QTest::newRow("four lines") << 4 << true;
    QTest::newRow("forty lines") << 40 << false;
}

void TestMessageBox::detailShowsTheWholeReason()
{
    QFETCH(int, lines);
    QFETCH(bool, whole);
    QStringList reason;
    // arg fills both %1 marks with the same number, so each line names a different camera and no
    // two lines are equal.
    for (int i = 1; i <= lines; ++i)
        reason << QStringLiteral("camera GEV:02:00:00:00:00:%1 at 127.0.0.%1: its receive buffers would take 2560 MiB").arg(i);
    int viewport = 0, document = 0, lineHeight = 0;
    tavrin::ScopedDialogAnswerer answer(answerWith([&](QDialog* d) {
        auto* detail = child<QTextEdit>(d, "textEdit");
        QTest::qWait(50); // the field is measured at its laid-out width
        viewport = detail->viewport()->height();
        // The height of the laid-out document is measured, not the number of lines, so a reason
        // that wraps counts with all its rows.
        document = int(detail->document()->size().height());
        lineHeight = detail->fontMetrics().lineSpacing();
        testsupport::saveScreen(d, QStringLiteral("messagebox-detail-%1").arg(lines));
        child<QPushButton>(d, "btnOK")->click();
    }));
    showMessageBox(QStringLiteral("Open stream error."), nullptr, tavrin::MsgOk, tavrin::MsgCritical, reason.join('\n'));
    // Guards the comparison below: if the answerer never ran, both heights would be 0 and
    // "viewport >= document" would hold.
    QVERIFY(document > 0);
    if (whole) {
        QVERIFY2(viewport >= document, qPrintable(QStringLiteral("%1 < %2").arg(viewport).arg(document)));
    } else {
        QVERIFY(viewport < document);
        // The bounds leave room around ten lines for margins and rounding: with a line spacing of
        // 16 px the field may be 128 to 176 px high.
        QVERIFY(viewport >= 8 * lineHeight && viewport <= 11 * lineHeight);
    }
}

void TestMessageBox::escapeHelper_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("rich");
    QTest::newRow("plain") << "Camera 7" << "Camera 7";
    // The ampersands made by the escaping must not be escaped again: "<" gives "&lt;" and not
    // "&amp;lt;".
    QTest::newRow("markup") << "<img src=x>&\"" << "&lt;img src=x&gt;&amp;&quot;";
    // Both kinds of line end become "<br>" and a newline. That newline is only white space in
    // HTML, so it adds no second break.
    QTest::newRow("lines") << "a\r\nb\nc" << "a<br>\nb<br>\nc";
}

void TestMessageBox::escapeHelper()
{
    QFETCH(QString, plain);
    QFETCH(QString, rich);
    QCOMPARE(tavrin::escapeMessageText(plain), rich);
    // Shown in a box, the camera's text reads exactly as sent.
    QLabel label;
    label.setText(QStringLiteral("<font size='8'>") + tavrin::escapeMessageText(plain) + QStringLiteral("</font>"));
    QTextDocument doc;
    doc.setHtml(label.text());
    // The document gives each break back as a single "\n", so "\r\n" in the sent text is reduced
    // to that before comparing.
    QCOMPARE(doc.toPlainText(), QString(plain).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TestMessageBox::moreConfigBox()
{
    CMoreConfigMessageBox box;
    QCOMPARE(box.objectName(), QStringLiteral("CMoreConfigMessageBox"));
    QCOMPARE(box.size(), QSize(800, 600));
    QCOMPARE(box.minimumSize(), QSize(400, 300));
    QCOMPARE(child<QLabel>(&box, "lbMsg")->text(), QStringLiteral("msg"));
    QCOMPARE(child<QFrame>(&box, "line")->styleSheet(), QStringLiteral("background-color: rgba(77, 78, 78, 0.6);"));
    box.setTitle(QStringLiteral("Delete configuration"));
    QCOMPARE(box.windowTitle(), QStringLiteral("Delete configuration"));
    auto* title = child<QLabel>(child<CCommonTitleBar>(&box, "titleBar"), "lbTitle");
    QCOMPARE(title->text(), QStringLiteral("Delete configuration"));
    QCOMPARE(title->alignment(), Qt::Alignment(Qt::AlignCenter));
    QVERIFY(!child<QPushButton>(&box, "btnOK")->isDefault());

    {
        // The block ends this answerer before the next box gets its own.
        tavrin::ScopedDialogAnswerer answer(
            answerWith([](QDialog* d) { QTest::mouseClick(child<QPushButton>(d, "btnOK"), Qt::LeftButton); }));
        QCOMPARE(box.exec(), 0x400);
    }
    // Each way of closing gets a new box, so the 0x400 left by the first cannot pass for a later
    // result.
    CMoreConfigMessageBox cancelled;
    {
        tavrin::ScopedDialogAnswerer answer(
            answerWith([](QDialog* d) { QTest::mouseClick(child<QPushButton>(d, "btnCancel"), Qt::LeftButton); }));
        QCOMPARE(cancelled.exec(), 0x400000);
    }
    CMoreConfigMessageBox closed;
    {
        tavrin::ScopedDialogAnswerer answer(answerWith([](QDialog* d) {
            QTest::mouseClick(child<QToolButton>(child<CCommonTitleBar>(d, "titleBar"), "btnClose"), Qt::LeftButton);
        }));
        QCOMPARE(closed.exec(), 0);
    }
}

void TestMessageBox::messageTextKeepsTheFontSize_data()
{
    QTest::addColumn<bool>("skin");
    QTest::addColumn<bool>("moreConfig");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << false << false << "<font size='8'>Saved.</font>";
    QTest::newRow("skin") << true << false << "<font size='8'>Saved.</font>";
    // The rows differ in how the size is written: quoted either way or not at all, in capitals,
    // and relative as "+4". None may change the height.
    QTest::newRow("plain relative") << false << false << "<FONT SIZE=\"+4\">Saved.</FONT>";
    QTest::newRow("more config plain") << false << true << "<font size=8>Saved.</font>";
    QTest::newRow("more config skin") << true << true << "<font size='8'>Saved.</font>";
}

// Callers' texts come wrapped in size tags: a line of text stays one line of the
// label's own font, with and without the skin's style sheet.
void TestMessageBox::messageTextKeepsTheFontSize()
{
    QFETCH(bool, skin);
    QFETCH(bool, moreConfig);
    QFETCH(QString, text);
    QString sheet;
    if (skin) {
        QFile file(QStringLiteral(TAVRIN_PROGRAM_DIR "/Skins/Default/style.qss"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        sheet = QString::fromUtf8(file.readAll());
        // Relative paths in a style sheet are looked up from the current folder, which need not be
        // the program's here, so they are made absolute.
        sheet.replace("url(Skins/", "url(" TAVRIN_PROGRAM_DIR "/Skins/");
    }
    qApp->setStyleSheet(sheet);
    int lineHeight = 0;
    int textHeight = 0;
    tavrin::ScopedDialogAnswerer answer([&](QDialog* d) {
        auto* msg = child<QLabel>(d, "lbMsg");
        // Showing the box applies the style sheet to its children, so the font and size hint read
        // next are the final ones.
        d->show();
        lineHeight = QFontMetrics(msg->font()).height();
        const QMargins m = msg->contentsMargins();
        // Takes the contents margins and the label's own margin, which counts on both sides, off
        // the hint: 30 px with contents margins of 4 and 4 and a margin of 1 leaves 20 px of text.
        textHeight = msg->sizeHint().height() - m.top() - m.bottom() - 2 * msg->margin();
        testsupport::saveScreen(d, QStringLiteral("messagebox_") + QString(QTest::currentDataTag()).replace(' ', '_'));
        return 0;
    });
    if (moreConfig) {
        CMoreConfigMessageBox box;
        box.setText(text);
        box.exec();
    } else {
        showMessageBox(text, nullptr, 0x400, 2, QStringLiteral("detail line"));
    }
    // The sheet belongs to the whole application. It is reset before the checks, because a failing
    // one returns at once and would leave the skin on for later rows.
    qApp->setStyleSheet(QString());
    QVERIFY(lineHeight > 0);
    // One and a half lines separates one line from two: with a 20 px line the limit is 30 px,
    // while a second line or a much larger font goes past it.
    QVERIFY2(textHeight < lineHeight * 3 / 2,
             qPrintable(QStringLiteral("text %1 px high, a line is %2 px").arg(textHeight).arg(lineHeight)));
}

// Makes the main function with the QApplication that widgets need. The include after it must stay,
// as the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
