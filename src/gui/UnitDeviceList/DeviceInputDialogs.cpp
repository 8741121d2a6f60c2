/*
 * Builds two frameless input dialogs in code. Each constructor makes a title bar and one labelled
 * line edit, passes them to a shared frame builder that adds the separators and buttons, and then
 * connects the slots by object name. A caller fills the edit, runs the dialog and reads the edit
 * back once it was accepted. OK accepts only text that passes the checks; otherwise it shows a
 * message and leaves the dialog open with the text in place.
 */
#include "UnitDeviceList/DeviceInputDialogs.h"

#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UnitDeviceList/MessageText.h"
#include "Utils/Utils.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFrame* line(QWidget* parent, const char* name)
{
    auto* l = new QFrame(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

// Title bar, line, body, line, OK and Cancel: the frame of both dialogs.
void buildFrame(QDialog* dialog, QWidget* titleBar, QWidget* body, const QString& okText, const QString& cancelText)
{
    // The frameless flag takes away the system's own title bar, so the widget passed as `titleBar`
    // is the one the user sees.
    dialog->setWindowFlags(dialog->windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setWindowTitle(QString());
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    titleBar->setObjectName(QStringLiteral("widgetTitleBar"));
    layout->addWidget(titleBar);
    layout->addWidget(line(dialog, "line1"));
    // Only the body has a stretch factor, so it takes the extra height when the dialog grows,
    // while the bars, lines and buttons keep theirs.
    layout->addWidget(body, 1);
    layout->addWidget(line(dialog, "line2"));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 10, 16, 12);
    buttons->addStretch(1);
    auto* ok = new QPushButton(okText, dialog);
    // The names btnOk and btnCancel are half of a connection: on_btnOk_clicked and
    // on_btnCancel_clicked are found through them. Renaming one side alone still compiles but
    // leaves the button without effect.
    ok->setObjectName(QStringLiteral("btnOk"));
    // Enter in the line edit presses the default button. Cancel gives up autoDefault so that it
    // does not take over that role.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setProperty("highlight", true);
    auto* cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    for (QPushButton* b : {ok, cancel})
        b->setMinimumSize(88, 30);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}
} // namespace

// ---------------------------------------------------------------------------

CSetDevUserIDDlg::CSetDevUserIDDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CSetDevUserIDDlg"));
    m_titleBar = new CCommonTitleBar(this);
    m_titleBar->setTitle(tr("Set Device UserID"));
    m_titleBar->setMinButtonVisible(false);
    m_titleBar->setMaxButtonVisible(false);
    m_titleBar->setCloseButtonVisible(true);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(20, 18, 20, 18);
    auto* label = new QLabel(tr("Device UserID"), frame);
    label->setObjectName(QStringLiteral("label"));
    m_lineEdit = new QLineEdit(frame);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_lineEdit->setMaxLength(15);
    m_lineEdit->setMinimumWidth(220);
    row->addWidget(label);
    row->addWidget(m_lineEdit, 1);
    buildFrame(this, m_titleBar, frame, tr("OK"), tr("Cancel"));
    resize(400, 170);
    // Looks up the children by name as they are now, so it must follow buildFrame, which creates
    // the buttons.
    QMetaObject::connectSlotsByName(this);
}

void CSetDevUserIDDlg::setUserId(const QString& text, int maxLength)
{
    // The camera counts the terminator and the edit does not: 16 becomes 15 characters. Zero or
    // less keeps the limit already set. The limit goes in before the text, because setText cuts
    // what exceeds the limit in force.
    if (maxLength > 0)
        m_lineEdit->setMaxLength(maxLength - 1);
    m_lineEdit->setText(text);
    m_lineEdit->setFocus();
}

QString CSetDevUserIDDlg::userId() const { return m_lineEdit->text(); }

void CSetDevUserIDDlg::on_btnOk_clicked()
{
    const int limit = m_lineEdit->maxLength();
    // The edit limits characters, while this counts bytes in the local encoding. With a limit of
    // 15, fifteen "é" in UTF-8 are 30 bytes and are refused, although the edit let them be typed.
    if (m_lineEdit->text().toLocal8Bit().size() > limit) {
        showMessageBox(devicelist::wrapped(tr("The length of DeviceUserID can not be longer than %1.").arg(limit)), this,
                       tavrin::MsgOk, tavrin::MsgCritical);
        return;
    }
    accept();
}

void CSetDevUserIDDlg::on_btnCancel_clicked() { reject(); }

// ---------------------------------------------------------------------------

CUnicastDlg::CUnicastDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CUnicastDlg"));
    m_titleBar = new CommonTitleBar(this);
    m_titleBar->setTitle(tr("Add Remote Camera"));
    m_titleBar->setMinButtonVisible(false);
    m_titleBar->setMaxButtonVisible(false);
    m_titleBar->setCloseButtonVisible(true);
    m_titleBar->setMaximizeEnabled(false);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(20, 18, 20, 18);
    auto* label = new QLabel(tr("Device IP"), frame);
    label->setObjectName(QStringLiteral("label"));
    m_txtDevIP = new QLineEdit(frame);
    m_txtDevIP->setObjectName(QStringLiteral("txtDevIP"));
    m_txtDevIP->setInputMask(QStringLiteral("000.000.000.000"));
    m_txtDevIP->setMaxLength(15);
    m_txtDevIP->setText(QStringLiteral("255.255.255.255"));
    m_txtDevIP->setProperty("dialog", true);
    m_txtDevIP->setMinimumWidth(220);
    row->addWidget(label);
    row->addWidget(m_txtDevIP, 1);
    buildFrame(this, m_titleBar, frame, tr("OK"), tr("Cancel"));
    resize(400, 170);
    QMetaObject::connectSlotsByName(this);
}

void CUnicastDlg::setIp(const QString& ip)
{
    m_txtDevIP->setText(ip);
    m_txtDevIP->setFocus();
}

QString CUnicastDlg::ip() const { return m_txtDevIP->text(); }

void CUnicastDlg::on_btnOk_clicked()
{
    // With a mask set, text() leaves out the blank positions but keeps the dots.
    const QString text = m_txtDevIP->text();
    const int limit = m_txtDevIP->maxLength();
    if (text.toLocal8Bit().size() > limit) {
        showMessageBox(devicelist::wrapped(tr("The length of IP can not be longer than %1.").arg(limit)), this, tavrin::MsgOk,
                       tavrin::MsgCritical);
        return;
    }
    // A part left blank still counts in the split, so four parts alone do not mean four numbers;
    // isValidIpAddress has to agree as well.
    if (text.split(QLatin1Char('.')).size() == 4 && isValidIpAddress(text.toStdString())) {
        accept();
        return;
    }
    showMessageBox(devicelist::wrapped(tr("Invalid ip!")), this, tavrin::MsgOk, tavrin::MsgCritical);
}

void CUnicastDlg::on_btnCancel_clicked() { reject(); }

void CUnicastDlg::on_txtDevIP_textEdited(const QString& text)
{
    // setText moves the cursor to the end, so its position is saved and put back. setText does not
    // emit textEdited, so this slot does not call itself again.
    const int cursor = m_txtDevIP->cursorPosition();
    m_txtDevIP->setText(text);
    m_txtDevIP->setCursorPosition(cursor);
}
