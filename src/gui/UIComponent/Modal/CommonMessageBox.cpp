/*
 * Builds two frameless dialogs in code, runs them through tavrin::execModal and returns the code
 * of the button pressed. In each, a Form creates and names the widgets and connects the click
 * slots by those names; a slot stores its code in m_result and ends the dialog, and exec hands
 * that code back. Text, buttons and detail belong before exec, which first sizes the box to its
 * content. The detail field is fitted later, by queued calls from the event filter, once its real
 * width is known.
 */
#include "UIComponent/Modal/CommonMessageBox.h"

#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UIComponent/Modal/ModalSeam.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>
#include <QVBoxLayout>

namespace tavrin {
QString escapeMessageText(const QString& plain)
{
    // Escaping comes first; done last, it would also escape the break tags added below.
    QString html = plain.toHtmlEscaped();
    // A CR LF pair becomes one line feed, so it gives one break and leaves no stray carriage
    // return.
    html.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>\n"));
    return html;
}
} // namespace tavrin

int showMessageBox(const QString& text, QWidget* parent, int buttons, int icon, const QString& detail, QObject* owner)
{
    CCommonMessageBox box(parent);
    // The size does not survive: setMessageText reduces the tag to a plain font tag. The tag still
    // marks the text as rich text for the label, so callers escape foreign text beforehand.
    box.setText(QStringLiteral("<font size='8'>") + text + QStringLiteral("</font>"));
    box.setButtons(buttons);
    box.setIcon(icon);
    box.setDetail(detail);
    if (owner)
        tavrin::setModalOwner(&box, owner);
    return box.exec();
}

namespace {
QFrame* makeLine(QWidget* parent, const char* name, int height)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMinimumHeight(height);
    line->setMaximumHeight(height);
    return line;
}

// Makes a translated button whose object name must match its on_..._clicked slot. Auto-default,
// which Qt turns on for buttons in a dialog, is switched off so that Enter picks a button only
// where the box asks for it.
QPushButton* makeButton(QWidget* parent, const char* name, const char* context, const char* text)
{
    auto* b = new QPushButton(QCoreApplication::translate(context, text), parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(32);
    b->setAutoDefault(false);
    return b;
}

// Both boxes: frameless dialog, bar without minimise and maximise, application name as title.
void setUpFrameless(QDialog* dialog, CCommonTitleBar* bar)
{
    // Replaces the whole set of window flags, which would hide a window already shown; both
    // constructors call this before the box is ever visible.
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    bar->setMinButtonVisible(false);
    bar->setMaxButtonVisible(false);
    bar->setMaximizeEnabled(false);
    bar->setTitle(QCoreApplication::applicationName());
}

// Message texts come wrapped in <font size='8'>, which scales the label's font by 2.4
// and leaves longer messages cut: the size is dropped, the box's own font holds.
void setMessageText(QLabel* label, const QString& text)
{
    // Matches quoted, unquoted and signed sizes, but only where size is the tag's sole attribute.
    // A font tag that also sets a colour is left alone and keeps its size.
    static const QRegularExpression sizeTag(QStringLiteral("<font\\s+size\\s*=\\s*['\"]?[+-]?\\d+['\"]?\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Decided by a real line feed in the text: a message broken only by tags stays centred, while
    // one from escapeMessageText keeps its line feeds and is left-aligned.
    label->setAlignment(text.contains(QLatin1Char('\n')) ? Qt::AlignLeft : Qt::AlignHCenter);
    // The opening tag is replaced, not removed, so that its closing tag still has a partner.
    label->setText(QString(text).replace(sizeTag, QStringLiteral("<font>")));
}

} // namespace

// Plain pointers to the parts of the box. The widgets and layouts belong to the dialog through
// Qt's parent chain, so deleting the Form frees only this struct.
struct CCommonMessageBox::Form {
    QVBoxLayout* verticalLayout_2;
    QFrame* mainFrame;
    QVBoxLayout* verticalLayout_3;
    CCommonTitleBar* titleBar;
    QVBoxLayout* verticalLayout;
    QFrame* line_2;
    QHBoxLayout* horizontalLayout;
    QLabel* lbIcon;
    QLabel* lbMsg;
    QTextEdit* textEdit;
    QFrame* line;
    QFrame* buttonsFrame;
    QHBoxLayout* horizontalLayout_2;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnYes;
    QPushButton* btnNo;

    void setupUi(QDialog* d)
    {
        d->setObjectName(QStringLiteral("CCommonMessageBox"));
        d->resize(492, 381);
        verticalLayout_2 = new QVBoxLayout(d);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        mainFrame = new QFrame(d);
        mainFrame->setObjectName(QStringLiteral("mainFrame"));
        mainFrame->setStyleSheet(QString());
        verticalLayout_2->addWidget(mainFrame, 1);

        verticalLayout_3 = new QVBoxLayout(mainFrame);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(0);
        verticalLayout_3->setContentsMargins(0, 0, 0, 9);
        titleBar = new CCommonTitleBar(mainFrame);
        titleBar->setObjectName(QStringLiteral("titleBar"));
        titleBar->setMinimumHeight(36);
        titleBar->setMaximumHeight(36);
        titleBar->setStyleSheet(QString());
        verticalLayout_3->addWidget(titleBar);

        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        line_2 = makeLine(mainFrame, "line_2", 1);
        verticalLayout->addWidget(line_2);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        // This spring and its twin after the icon share the spare width, which keeps the icon in
        // the middle.
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        lbIcon = new QLabel(mainFrame);
        lbIcon->setObjectName(QStringLiteral("lbIcon"));
        lbIcon->setText(QString());
        lbIcon->setStyleSheet(QString());
        horizontalLayout->addWidget(lbIcon);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout);
        lbMsg = new QLabel(mainFrame);
        lbMsg->setObjectName(QStringLiteral("lbMsg"));
        lbMsg->setAlignment(Qt::AlignCenter);
        lbMsg->setWordWrap(true);
        lbMsg->setText(QString());
        verticalLayout->addWidget(lbMsg);
        textEdit = new QTextEdit(mainFrame);
        textEdit->setObjectName(QStringLiteral("textEdit"));
        textEdit->setLineWidth(0);
        textEdit->setReadOnly(true);
        verticalLayout->addWidget(textEdit);
        line = makeLine(mainFrame, "line", 1);
        verticalLayout->addWidget(line);
        verticalLayout_3->addLayout(verticalLayout);

        buttonsFrame = new QFrame(mainFrame);
        buttonsFrame->setObjectName(QStringLiteral("buttonsFrame"));
        buttonsFrame->setMaximumHeight(32);
        horizontalLayout_2 = new QHBoxLayout(buttonsFrame);
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        const QMargins m = horizontalLayout_2->contentsMargins();
        // The frame is at most 32 pixels high, the minimum height of its buttons, so a top or
        // bottom margin would leave them too little room. The left margin stays as the style gives
        // it.
        horizontalLayout_2->setContentsMargins(m.left(), 0, 14, 0);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnOK = makeButton(buttonsFrame, "btnOK", "CCommonMessageBox", "OK");
        btnCancel = makeButton(buttonsFrame, "btnCancel", "CCommonMessageBox", "Cancel");
        btnYes = makeButton(buttonsFrame, "btnYes", "CCommonMessageBox", "Yes");
        btnNo = makeButton(buttonsFrame, "btnNo", "CCommonMessageBox", "No");
        horizontalLayout_2->addWidget(btnOK);
        horizontalLayout_2->addWidget(btnCancel);
        horizontalLayout_2->addWidget(btnYes);
        horizontalLayout_2->addWidget(btnNo);
        btnOK->setDefault(false);
        btnYes->setDefault(false);
        verticalLayout_3->addWidget(buttonsFrame);

        d->setWindowTitle(QCoreApplication::applicationName()); // what the title bar shows
        // Must come last: it finds children by object name, so a button created or named after
        // this call would stay unconnected.
        QMetaObject::connectSlotsByName(d);
    }
};

CCommonMessageBox::CCommonMessageBox(QWidget* parent) : QDialog(parent), ui(new Form)
{
    ui->setupUi(this);
    setUpFrameless(this, ui->titleBar);
    // Hidden until setDetail gets some text, so a box without detail takes no space for the field.
    ui->textEdit->hide();
    // The filter sees the field's resize events, which is how fitDetail learns that the width has
    // changed.
    ui->textEdit->installEventFilter(this);
}

CCommonMessageBox::~CCommonMessageBox() { delete ui; }

void CCommonMessageBox::setText(const QString& text) { setMessageText(ui->lbMsg, text); }

// Shows the buttons whose bits are in the mask: MsgYes | MsgNo is 0x4000 | 0x10000 = 0x14000,
// which shows Yes and No and hides OK and Cancel. Until this is called all four are visible. OK
// becomes the default button for Enter, while Yes is only made auto-default.
void CCommonMessageBox::setButtons(int buttons)
{
    ui->btnOK->setVisible(buttons & tavrin::MsgOk);
    if (buttons & tavrin::MsgOk)
        ui->btnOK->setDefault(true);
    ui->btnCancel->setVisible(buttons & tavrin::MsgCancel);
    ui->btnYes->setVisible(buttons & tavrin::MsgYes);
    if (buttons & tavrin::MsgYes)
        ui->btnYes->setAutoDefault(true);
    ui->btnNo->setVisible(buttons & tavrin::MsgNo);
}

void CCommonMessageBox::setIcon(int icon)
{
    ui->lbIcon->setProperty("icon", icon);
    // Changing a property does not by itself make Qt match the style sheet again; without this
    // pair a label already styled would keep its former picture.
    ui->lbIcon->style()->unpolish(ui->lbIcon); // the style sheet picks the picture by this property
    ui->lbIcon->style()->polish(ui->lbIcon);
}

void CCommonMessageBox::setDetail(const QString& detail)
{
    // Empty detail changes nothing: the field stays hidden, or keeps the text of an earlier call.
    if (detail.isEmpty())
        return;
    // Detail texts are lists of names and messages: plain text, never markup.
    ui->textEdit->setPlainText(detail);
    // Wide enough for a reason's line or two, as the box was made.
    ui->textEdit->setMinimumWidth(440);
    ui->textEdit->show();
}

// The detail field is as high as its text at its own width, up to kMaxDetailLines lines;
// a longer text scrolls.
void CCommonMessageBox::fitDetail()
{
    QTextEdit* edit = ui->textEdit;
    // isHidden rather than !isVisible: a field that was told to show counts even while the box
    // itself is not on screen yet.
    if (edit->isHidden())
        return;
    constexpr int kMaxDetailLines = 10;
    QTextDocument* doc = edit->document();
    // What the field takes around its text: frame, the style's margins, a scroll bar shown.
    const int around = edit->height() - edit->viewport()->height();
    // Wraps the text at the width it really has, so that the document height below counts wrapped
    // lines too.
    doc->setTextWidth(edit->viewport()->width());
    const int line = edit->fontMetrics().lineSpacing();
    const int wanted = int(std::ceil(doc->size().height())) + around;
    // With a line of 16 pixels, a document margin of 4 and 2 pixels around, the limit is 10 * 16 +
    // 8 + 2 = 170. Three lines want 48 + 8 + 2 = 58 and get it; thirty want 490 and are held at
    // 170.
    const int most = kMaxDetailLines * line + int(2 * doc->documentMargin()) + around;
    const int height = qMin(wanted, most);
    // Ends the cycle of resize and refit. The minimum is compared as well, because the layout may
    // have given this height by chance without it being fixed.
    if (edit->height() == height && edit->minimumHeight() == height)
        return;
    edit->setFixedHeight(height);
    // The box takes the field's new height once the layout has it.
    QMetaObject::invokeMethod(this, [this] { adjustSize(); }, Qt::QueuedConnection);
}

// Reacts to width changes only: fitDetail itself changes the height, and answering that would
// start it again. The call is queued on this box, so Qt drops it if the box is destroyed first.
bool CCommonMessageBox::eventFilter(QObject* watched, QEvent* event)
{
    // Measured once the field's viewport has its new width.
    if (watched == ui->textEdit && event->type() == QEvent::Resize
        && static_cast<QResizeEvent*>(event)->oldSize().width() != static_cast<QResizeEvent*>(event)->size().width())
        QMetaObject::invokeMethod(this, [this] { fitDetail(); }, Qt::QueuedConnection);
    // The event is only observed; the field still handles its own resize.
    return QDialog::eventFilter(watched, event);
}

// Returns a MessageBoxButton code, not QDialog's accepted or rejected. m_result starts at 0 and
// only the button slots write it, so a box closed another way, such as with Escape, gives 0.
int CCommonMessageBox::exec()
{
    adjustSize();
    tavrin::execModal(this);
    return m_result;
}

// Connected through its name alone, so renaming the slot or the button breaks the link without a
// compile error. The code is stored before accept, because accept ends the modal run and signals
// those who may read result().
void CCommonMessageBox::on_btnOK_clicked()
{
    m_result = tavrin::MsgOk;
    accept();
}

void CCommonMessageBox::on_btnCancel_clicked()
{
    m_result = tavrin::MsgCancel;
    reject();
}

void CCommonMessageBox::on_btnYes_clicked()
{
    m_result = tavrin::MsgYes;
    accept();
}

// Rejects just as Cancel does; only m_result tells the two answers apart.
void CCommonMessageBox::on_btnNo_clicked()
{
    m_result = tavrin::MsgNo;
    reject();
}

struct CMoreConfigMessageBox::Form {
    QVBoxLayout* verticalLayout;
    CCommonTitleBar* titleBar;
    QFrame* line;
    QLabel* lbMsg;
    QFrame* buttonsFrame;
    QHBoxLayout* horizontalLayout;
    QPushButton* btnCancel;
    QPushButton* btnOK;

    void setupUi(QDialog* d)
    {
        d->setObjectName(QStringLiteral("CMoreConfigMessageBox"));
        d->resize(800, 600);
        // The floor for exec, whose adjustSize replaces the 800 by 600 above with the size the
        // content needs.
        d->setMinimumSize(400, 300);
        verticalLayout = new QVBoxLayout(d);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 3, 0, 0);
        titleBar = new CCommonTitleBar(d);
        titleBar->setObjectName(QStringLiteral("titleBar"));
        titleBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        titleBar->setMinimumHeight(36);
        titleBar->setMaximumHeight(36);
        titleBar->setStyleSheet(QString());
        verticalLayout->addWidget(titleBar);
        line = new QFrame(d);
        line->setObjectName(QStringLiteral("line"));
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        line->setMinimumHeight(2);
        line->setMaximumHeight(2);
        line->setStyleSheet(QStringLiteral("background-color: rgba(77, 78, 78, 0.6);"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        verticalLayout->addWidget(line);
        // Text and alignment are placeholders: setText replaces both, and centres a message
        // without a line feed.
        lbMsg = new QLabel(QStringLiteral("msg"), d);
        lbMsg->setObjectName(QStringLiteral("lbMsg"));
        lbMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        lbMsg->setWordWrap(true);
        verticalLayout->addWidget(lbMsg);
        buttonsFrame = new QFrame(d);
        buttonsFrame->setObjectName(QStringLiteral("buttonsFrame"));
        buttonsFrame->setMinimumHeight(50);
        buttonsFrame->setMaximumHeight(32);
        horizontalLayout = new QHBoxLayout(buttonsFrame);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnCancel = makeButton(buttonsFrame, "btnCancel", "CMoreConfigMessageBox", "Cancel");
        btnOK = makeButton(buttonsFrame, "btnOK", "CMoreConfigMessageBox", "OK");
        horizontalLayout->addWidget(btnCancel);
        horizontalLayout->addWidget(btnOK);
        // Neither button is default or auto-default, so Enter presses neither and the question
        // needs a deliberate answer.
        btnOK->setDefault(false);
        verticalLayout->addWidget(buttonsFrame);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Fixed));

        d->setWindowTitle(QCoreApplication::applicationName()); // what the title bar shows
        QMetaObject::connectSlotsByName(d);
    }
};

CMoreConfigMessageBox::CMoreConfigMessageBox(QWidget* parent) : QDialog(parent), ui(new Form)
{
    ui->setupUi(this);
    setUpFrameless(this, ui->titleBar);
}

CMoreConfigMessageBox::~CMoreConfigMessageBox() { delete ui; }

void CMoreConfigMessageBox::setText(const QString& text) { setMessageText(ui->lbMsg, text); }

// Gives the window and the bar the same title; until then both carry the application name.
void CMoreConfigMessageBox::setTitle(const QString& title)
{
    setWindowTitle(title);
    ui->titleBar->setTitleCentered(title);
}

// As in the smaller box, 0 means that neither button was pressed.
int CMoreConfigMessageBox::exec()
{
    adjustSize();
    tavrin::execModal(this);
    return m_result;
}

void CMoreConfigMessageBox::on_btnOK_clicked()
{
    m_result = tavrin::MsgOk;
    accept();
}

// Stores the code before reject, so that Cancel differs from a plain close, which also rejects but
// leaves m_result alone.
void CMoreConfigMessageBox::on_btnCancel_clicked()
{
    m_result = tavrin::MsgCancel;
    reject();
}
