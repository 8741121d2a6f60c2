/*
 * Lists the read-code logs stored on a camera and exports the selected ones to files. setDevice()
 * stores the device and calls refresh(), which reads the list, has parseLogList() split it and
 * fills the tree. Export takes the file names from column 3 of the selected rows and passes each
 * to fetch(), which checks the name, reads the log, converts its line ends and writes it. Device
 * calls run through LoadingWidget::runTask(), and their return code is judged afterwards on the
 * calling side.
 */
#include "UnitHistoryWidget/ReadCodeLogDialog.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "UIComponent/Modal/LoadingWidget.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Modal/QFileDialogEx.h"

#include "Pellor.h"
#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Passed both when listing and when reading a log, so the two calls refer to the same kind.
const uint32_t kCodeLogType = 0x30001;
// An exclusive limit in bytes of the local encoding: 127 bytes pass, 128 are refused.
const int kMaxNameBytes = 128;

// Reads up to the first zero byte, or to the end if there is none, so padding after the text is
// dropped. An empty vector gives an empty string.
QString bytesText(const std::vector<uint8_t>& bytes)
{
    size_t end = 0;
    while (end < bytes.size() && bytes[end] != 0)
        ++end;
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), int(end));
}
} // namespace

readCodeLogDialog::readCodeLogDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("readCodeLogDialog"));
    // Without a window frame the dialog has to supply its own title, close button and dragging;
    // the mouse handlers below do the last.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(881, 664);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 12);
    v->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(16, 0, 8, 0);
    m_title = tavrin::makeNamed<QLabel>(this, "lab_readCodeLog");
    m_title->setFixedHeight(40);
    top->addWidget(m_title);
    top->addStretch(1);
    m_close = tavrin::makeNamed<QPushButton>(this, "btn_cancle");
    m_close->setFixedSize(24, 24);
    m_close->setFocusPolicy(Qt::NoFocus);
    top->addWidget(m_close);
    v->addLayout(top);
    auto* line = tavrin::makeHLine(this, "line");
    line->setFrameShadow(QFrame::Plain);
    v->addWidget(line);
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(12, 8, 12, 8);
    m_export = tavrin::makeNamed<QToolButton>(this, "btn_Export");
    m_refresh = tavrin::makeNamed<QToolButton>(this, "btn_Refresh");
    const QPair<QToolButton*, const char*> icons[] = {{m_export, "Skins/Default/LumoIco/btn_output_n.png"},
                                                      {m_refresh, "Skins/Default/LumoIco/btn_refresh_n.png"}};
    for (const auto& b : icons) {
        b.first->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b.first->setIcon(QIcon(QLatin1String(b.second)));
        b.first->setIconSize(QSize(20, 20));
        tools->addWidget(b.first);
    }
    tools->addStretch(1);
    v->addLayout(tools);
    m_list = tavrin::makeNamed<QTreeWidget>(this, "treeLogList");
    m_list->setColumnCount(4);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Column 0 is a narrow strip without text; the data starts in column 1.
    m_list->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_list->setColumnWidth(0, 10);
    m_list->setColumnWidth(1, 128);
    m_list->setColumnWidth(3, 2 * m_list->header()->defaultSectionSize());
    m_list->header()->setStretchLastSection(true);
    auto* listRow = new QHBoxLayout;
    listRow->setContentsMargins(12, 0, 12, 0);
    listRow->addWidget(m_list);
    v->addLayout(listRow, 1);
    retranslateUi();
    connect(m_export, &QToolButton::clicked, this, &readCodeLogDialog::btnExportClicked);
    connect(m_refresh, &QToolButton::clicked, this, &readCodeLogDialog::btnRefreshClicked);
    // Connects the close button to on_btn_cancle_clicked() through its object name, so the name
    // must be set before this call.
    QMetaObject::connectSlotsByName(this);
}

void readCodeLogDialog::retranslateUi()
{
    setWindowTitle(tr("ReadCodeLog"));
    m_title->setText(tr("ReadCode Log"));
    m_export->setText(tr("Export"));
    m_refresh->setText(tr("Refresh"));
    m_list->setHeaderLabels({QString(), tr("Create Time(s)"), tr("File Length"), tr("File Name")});
}

// The font tag makes the box treat the text as markup, so callers must escape file names and paths
// first.
void readCodeLogDialog::message(const QString& text, int icon)
{
    showMessageBox(QStringLiteral("<font size='8'>") + text + QStringLiteral("</font>"), this, tavrin::MsgOk, icon);
}

// Takes the values by position and ignores the keys. "n=1\r\na=5&b=20&c=x.log\r\n" splits into
// three pieces; the first and the empty last are skipped, which leaves one row: 5, 20, x.log. A
// pair without "=" adds no value, so the later ones move one place to the left.
QList<QStringList> readCodeLogDialog::parseLogList(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    const QStringList pieces = text.split(QStringLiteral("\r\n"));
    QList<QStringList> rows;
    for (int i = 1; i + 1 < pieces.size(); ++i) {
        QStringList values;
        for (const QString& pair : pieces.at(i).split(QLatin1Char('&'))) {
            const QStringList parts = pair.split(QLatin1Char('='));
            if (parts.size() >= 2)
                values << parts.at(1);
        }
        rows << values;
    }
    return rows;
}

// Log names come from the device and become part of a local path, so separators, "..", control
// characters and names that are too long are refused.
bool readCodeLogDialog::isSafeLogName(const QString& name)
{
    if (name.isEmpty() || name.toLocal8Bit().size() >= kMaxNameBytes || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

// Brings line ends to CR LF in two steps: "a\r\nb\n" first becomes "a\nb\n", then "a\r\nb\r\n".
// Without the first step, an existing CR LF would get a second CR.
QByteArray readCodeLogDialog::logText(const std::vector<uint8_t>& bytes)
{
    QString text = bytesText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text.toLocal8Bit();
}

// A null device is ignored, and the previous one stays in use.
void readCodeLogDialog::setDevice(const CRvDevicePtr& device)
{
    if (!device)
        return;
    m_device = device;
    refresh();
}

void readCodeLogDialog::btnRefreshClicked(bool) { refresh(); }

void readCodeLogDialog::on_btn_cancle_clicked(bool) { reject(); }

void readCodeLogDialog::refresh()
{
    if (!m_device)
        return;
    // A local copy of the pointer, so the task does not depend on m_device while it runs.
    const CRvDevicePtr device = m_device;
    std::vector<uint8_t> bytes;
    // Starts as a failure, so a task that sets no result is not taken for a success.
    int rc = -1;
    LoadingWidget::runTask(this, tr("ReadCode Log"), tr("Reading the camera's log list..."),
                           [&] { rc = device->readLogsData(kCodeLogType, bytes); });
    if (rc != 0) {
        message(tr("Read camera Log List failed!"), tavrin::MsgCritical);
        return;
    }
    // Cleared after a successful read, so a failed refresh keeps the old list.
    m_list->clear();
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    for (const QStringList& values : parseLogList(raw)) {
        auto* item = new QTreeWidgetItem;
        for (int c = 0; c < 3 && c < values.size(); ++c)
            item->setText(c + 1, values.at(c));
        // Inserting at the top turns the order round: the last log in the device's list becomes
        // the first row.
        m_list->insertTopLevelItem(0, item);
    }
}

// Reads one log and writes it to target. With append it is added to the end of an existing file,
// otherwise it replaces the file as a whole. Each failure is reported here, so callers get no
// result.
void readCodeLogDialog::fetch(const QString& name, const QString& target, bool append)
{
    const QString failed = tr("Export camera Log") + tavrin::escapeMessageText(name) + tr("failed!");
    if (!m_device)
        return;
    // Must come before target is used: for a refused name, btnExportClicked() passes an empty
    // path.
    if (!isSafeLogName(name)) {
        message(failed, tavrin::MsgCritical);
        return;
    }
    const CRvDevicePtr device = m_device;
    std::vector<uint8_t> bytes;
    int rc = -1;
    LoadingWidget::runTask(this, tr("ReadCode Log"), tr("Reading the camera's log..."),
                           [&] { rc = device->readOneLogData(kCodeLogType, name, bytes); });
    if (rc != 0) {
        message(failed, tavrin::MsgCritical);
        return;
    }
    const QByteArray text = logText(bytes);
    // An empty log writes nothing, so an existing target stays untouched.
    if (text.isEmpty()) {
        message(tr("The camera log %1 is empty.").arg(tavrin::escapeMessageText(name)));
        return;
    }
    bool written = false;
    QString reason;
    if (append) {
        QFile file(target);
        // Success needs the full byte count and a flush. QFile buffers its output, so a full disk
        // might otherwise show up after the result was taken.
        written = file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(text) == text.size() && file.flush();
        reason = file.errorString();
    } else {
        // A file it replaces stays whole when the new one cannot be written.
        written = tavrin::writeFileSafely(target, text, &reason);
    }
    if (!written) {
        LOG_ERROR("%s", reason.toLocal8Bit().constData());
        message(tr("Cannot write %1.").arg(tavrin::escapeMessageText(target)), tavrin::MsgCritical);
    }
}

void readCodeLogDialog::btnExportClicked(bool)
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        message(tr("please choose export Log!"), tavrin::MsgWarning);
        return;
    }
    QStringList names;
    // Column 3 holds the third value of a list row, the name under which the device is asked for
    // the log.
    for (QTreeWidgetItem* item : selected)
        names << item->text(3);
    QFileDialogEx dialog(this, tr("Save File"), names.first(), tr("Log Files (*.Log)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added when the user types a name without an extension, for example "log" if the first
    // selected name is "a.log".
    dialog.setDefaultSuffix(QFileInfo(names.first()).suffix());
    if (tavrin::execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    // For a single log the chosen path is the target file itself.
    if (names.size() == 1) {
        fetch(names.first(), path, true);
        return;
    }
    // For several logs just the folder of the chosen path counts. Choosing /tmp/x.log for a.log
    // and b.log writes /tmp/a.log and /tmp/b.log. A failure in one does not stop the others.
    const QDir folder(QFileInfo(path).absolutePath());
    for (const QString& name : names)
        fetch(name, isSafeLogName(name) ? folder.filePath(name) : QString(), false);
}

void readCodeLogDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The distance from the dialog's corner to the cursor. With the dialog at (400,250) and
        // the cursor at (500,300) it is (100,50); moving the cursor to (520,310) puts the dialog
        // at (420,260).
        m_dragOffset = event->globalPos() - pos();
        m_dragging = true;
    }
    QDialog::mousePressEvent(event);
}

void readCodeLogDialog::mouseMoveEvent(QMouseEvent* event)
{
    // Moves the dialog just while a drag begun with the left button is under way.
    if (m_dragging)
        move(event->globalPos() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void readCodeLogDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button does not end the drag.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
