/*
 * Shows a small grid of keys that add control character codes or placeholders to a text. The kind
 * passed to the constructor picks a key table, which is split into parallel lists and turned into
 * buttons that carry their own captions and inserted text. The caller seeds the text with
 * setContent; a key press changes it and sends the whole result by signal. Closing, also by loss
 * of focus, discards the local copy.
 */
#include "UnitCentralWidget/Dialogs/UndisplayCharKeyDlg.h"

#include "UnitCentralWidget/Dialogs/PopupPlacement.h"

#include <QCursor>
#include "Utils/DebugOutput.h"

#include <QDebug>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
struct SKey {
    const char* chinese; // UTF-8, two lines separated by a line feed
    const char* english;
    // The codes are spelled out: "\\x02" is the four characters \x02, not the control byte itself.
    const char* inserted;
};

// Kind 0: control characters.
const SKey kSpecialKeys[] = {
    {"正文开始\n(STX)", "STX", "\\x02"}, {"正文结束\n(ETX)", "ETX", "\\x03"}, {"换行键\n(LF)", "LF", "\\x0A"},
    {"回车键\n(CR)", "CR", "\\x0D"},     {"←", "←", "\\x7F"},                 {"关闭", "Close", "\\x43"},
};
// Kind 1: result placeholders.
const SKey kResultKeys[] = {
    {"码内容\n(CodeContent)", "CodeContent", "<CodeContent>"},
    {"码类型\n(CodeType)", "CodeType", "<CodeType>"},
    {"码坐标\n(Coordinate)", "Coordinate", "<Coordinate>"},
    {"中心坐标\n(CenterXY)", "CenterXY", "<CenterXY>"},
    {"角度信息\n(Angle)", "Angle", "<Angle>"},
    {"质量评价信息\n(CodeQuality)", "CodeQuality", "<CodeQuality>"},
    {"正文开始\n(STX)", "STX", "\\x02"},
    {"正文结束\n(ETX)", "ETX", "\\x03"},
    {"回车键\n(CR)", "CR", "\\x0D"},
    {"换行键\n(LF)", "LF", "\\x0A"},
    {"关闭", "Close", "\\x43"},
};
// Kind 2: device information.
const SKey kFormatKeys[] = {
    {"时间戳\n(TimeStamp)", "TimeStamp", "<TimeStamp>"},
    {"组ID信息\n(GroupId)", "GroupId", "<GroupId>"},
    {"帧ID信息\n(FrameId)", "FrameId", "<FrameId>"},
    {"读码数\n(CodeNum)", "CodeNum", "<CodeNum>"},
    {"读码状态\n(ReadStatus)", "ReadStatus", "<ReadStatus>"},
    {"Mac地址\n(MacAddr)", "MacAddr", "<MacAddr>"},
    {"SN号\n(SN)", "SN", "<SN>"},
    {"用户ID\n(UserId)", "UserId", "<UserId>"},
    {"IP地址\n(IPAddr)", "IPAddr", "<IPAddr>"},
    {"正文开始\n(STX)", "STX", "\\x02"},
    {"正文结束\n(ETX)", "ETX", "\\x03"},
    {"回车键\n(CR)", "CR", "\\x0D"},
    {"换行键\n(LF)", "LF", "\\x0A"},
    {"关闭", "Close", "\\x43"},
};

// N is deduced from the array, so tables of different lengths need no separate count. The lists
// grow together, and index i means the same key in all three.
template <std::size_t N>
void fill(const SKey (&keys)[N], QStringList& chinese, QStringList& english, QStringList& inserted)
{
    for (const SKey& k : keys) {
        chinese << QString::fromUtf8(k.chinese);
        english << QString::fromUtf8(k.english);
        inserted << QString::fromUtf8(k.inserted);
    }
}
} // namespace

CUndisplayCharKeyDlg::CUndisplayCharKeyDlg(QWidget* parent, int kind) : CCommonDlg(parent, false, false)
{
    setObjectName(QStringLiteral("CUndisplayCharKeyDlg"));
    setWindowTitle(tr("Special Characters"));
    // The lists must be filled before createKeys loops over them. An unknown kind leaves them
    // empty and the dialog without keys.
    switch (kind) {
    case 0: fill(kSpecialKeys, m_chinese, m_english, m_inserted); break;
    case 1: fill(kResultKeys, m_chinese, m_english, m_inserted); break;
    case 2: fill(kFormatKeys, m_chinese, m_english, m_inserted); break;
    default: break;
    }
    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(this);
    initLayout();
    createKeys();
}

void CUndisplayCharKeyDlg::initLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    m_grid = new QGridLayout;
    m_grid->setSpacing(5);
    outer->addLayout(m_grid);
}

void CUndisplayCharKeyDlg::createKeys()
{
    for (int i = 0; i < m_inserted.size(); ++i) {
        auto* key = new QToolButton(this);
        // A key that took the focus would cause a FocusOut on the dialog, which eventFilter
        // answers by closing it.
        key->setFocusPolicy(Qt::NoFocus);
        // The button owns this object and deletes it when it is destroyed itself.
        key->setUserData(0, new CDatabind(m_chinese[i], m_english[i], m_inserted[i]));
        key->setText(m_chinese[i]);
        if (m_inserted[i] == eraseCode())
            key->setProperty("keyButton", 1);
        connect(key, &QToolButton::clicked, this, &CUndisplayCharKeyDlg::changeButtonValue);
        // Four keys to a row: the eleventh key of kind 1, i = 10, lands in row 2, column 2.
        m_grid->addWidget(key, i / 4, i % 4);
    }
}

void CUndisplayCharKeyDlg::setContent(const QString& content) { m_content = content; }

// Any value other than exactly "chinese" gives the English captions. Keys start out in Chinese, so
// English needs this call.
void CUndisplayCharKeyDlg::retranslateKeys(const QString& language)
{
    const bool chinese = language == QLatin1String("chinese");
    setWindowTitle(tr("Special Characters"));
    for (QToolButton* button : findChildren<QToolButton*>()) {
        auto* bind = static_cast<CDatabind*>(button->userData(0));
        if (bind)
            button->setText(chinese ? bind->chineseCaption : bind->englishCaption);
    }
}

// Clearing sends no signal, so the receiver keeps the last text it was sent. The next use starts
// empty unless setContent is called again.
void CUndisplayCharKeyDlg::closeKeyboard()
{
    m_content.clear();
    close();
}

void CUndisplayCharKeyDlg::changeButtonValue(bool checked)
{
    Q_UNUSED(checked);
    auto* button = qobject_cast<QToolButton*>(sender());
    auto* bind = button ? static_cast<CDatabind*>(button->userData(0)) : nullptr;
    if (!bind)
        return;
    // The close and erase keys are recognised by their inserted text, so both are tested before
    // the branch that would append it.
    if (bind->insertedText == closeCode()) {
        closeKeyboard();
        return;
    }
    if (bind->insertedText == eraseCode()) {
        // Nothing to erase means no change, so no signal either.
        if (m_content.isEmpty())
            return;
        m_content.chop(1);
    } else {
        m_content += bind->insertedText;
    }
    // Sends the full text, not just the addition: with "A" as content, the STX key sends "A\x02".
    emit sendContentSig(m_content);
}

void CUndisplayCharKeyDlg::showEvent(QShowEvent* event)
{
    // The dialog must hold the focus itself for its later loss to reach eventFilter and close it.
    setFocus();
    m_cursorPos = QCursor::pos();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize desktop = screen ? screen->virtualGeometry().size() : QSize(1920, 1080);
    move(tavrin::placeBesideCursor(m_cursorPos, size(), desktop));
    QDialog::showEvent(event);
}

// Works on the dialog's own events, since the constructor installs it on itself. Returning true
// ends the event here, so the base classes do not handle it as well.
bool CUndisplayCharKeyDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event) {
        if (event->type() == QEvent::FocusOut) {
            qCDebug(lcTavrinDebug) << "focusOut";
            closeKeyboard();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter) {
            closeKeyboard();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
