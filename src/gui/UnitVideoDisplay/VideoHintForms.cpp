/*
 * Builds two self-closing pop-ups from one shared template, and a background panel whose error
 * line is chosen by a number. Each pop-up has a single-shot timer that starts at the latest when
 * the pop-up is shown; its timeout closes the dialog, and the close event stops the timer and
 * clears the shown flag. The saving pop-up needs a folder before its link does anything. It
 * remembers its message kind, and the panel its error kind and reason, so that both can rebuild
 * their texts after a language change.
 */
#include "UnitVideoDisplay/VideoHintForms.h"

#include "Utils/ChildProcess.h"

#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kHintMs = 3000;

// Shared form of the two pop-ups; `view` is null for the error pop-up.
template <typename Dlg>
void buildPopup(Dlg* dlg, QHBoxLayout*& outer, QFrame*& frame, QVBoxLayout*& column, QHBoxLayout*& row,
                QLabel*& logo, QLabel*& text, QToolButton** view)
{
    // The reference parameters are the dialog's own members, filled in here. Every widget gets a
    // parent, so Qt deletes them together with the dialog.
    outer = new QHBoxLayout(dlg);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setSpacing(6);
    outer->setContentsMargins(0, 0, 0, 0);
    frame = new QFrame(dlg);
    frame->setObjectName(QStringLiteral("frame_bk"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setCursor(Qt::ArrowCursor);
    outer->addWidget(frame);
    column = new QVBoxLayout(frame);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(6);
    column->setContentsMargins(0, 0, 0, 0);
    // This expanding spacer and its twin below the row share the spare height and keep the row
    // centred vertically.
    column->addItem(new QSpacerItem(20, 19, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Created without a parent; addLayout() below hands it to the column.
    row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addItem(new QSpacerItem(25, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    logo = new QLabel(frame);
    logo->setObjectName(QStringLiteral("label_logo"));
    row->addWidget(logo);
    text = new QLabel(frame);
    text->setObjectName(QStringLiteral("label_text"));
    text->setWordWrap(false);
    row->addWidget(text);
    // Takes all spare width, which pushes a "View" button to the right edge.
    row->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    if (view) {
        *view = new QToolButton(frame);
        (*view)->setObjectName(QStringLiteral("btnView"));
        QFont font = (*view)->font();
        font.setUnderline(true);
        (*view)->setFont(font);
        (*view)->setCursor(Qt::PointingHandCursor);
        row->addWidget(*view);
    }
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    column->addLayout(row);
    column->addItem(new QSpacerItem(20, 19, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Replaces the flags that QDialog sets itself: as a sub-window the pop-up stays inside its
    // parent instead of becoming a top-level window.
    dlg->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    dlg->setAttribute(Qt::WA_TranslucentBackground);
}

} // namespace

ImageSaveInfoDlg::ImageSaveInfoDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImageSaveInfoDlg"));
    resize(290, 60);
    // Has to run before the lines below, which use the button it creates.
    buildPopup(this, horizontalLayout_2, frame_bk, verticalLayout, horizontalLayout, label_logo, label_text, &btnView);
    btnView->setText(tr("View"));
    setWindowTitle(tr("Image saving"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(kHintMs);
    connect(&m_timer, &QTimer::timeout, this, &ImageSaveInfoDlg::onTimer);
    connect(btnView, &QToolButton::clicked, this, &ImageSaveInfoDlg::on_btnView_clicked);
}

void ImageSaveInfoDlg::setMsgMode(EN_IMAGE_MSG_MODE mode)
{
    // Kept for retranslateUi(), which calls this method again with the same kind.
    m_mode = int(mode);
    switch (m_mode) {
    case EN_SNAPSHOT_FINISHED:
        label_text->setText(tr("Snapshot finished !"));
        break;
    case EN_IMAGE_SAVING_START:
        label_text->setText(tr("Image saving start !"));
        break;
    case EN_IMAGE_SAVING_FINISHED:
        label_text->setText(tr("Image saving finished !"));
        break;
    // An unknown kind leaves the previous text in place.
    default:
        break;
    }
    btnView->setText(tr("View"));
    setWindowTitle(tr("Image saving"));
}

// A visible dialog gets no new show event, so the restart here is what extends its time: with 3000
// ms, a second snapshot after 2 s keeps the pop-up until 5 s. The result is always true.
bool ImageSaveInfoDlg::setSavePath(const QString& folder)
{
    m_timer.start();
    m_folder = folder;
    return true;
}

void ImageSaveInfoDlg::retranslateUi() { setMsgMode(EN_IMAGE_MSG_MODE(m_mode)); }

void ImageSaveInfoDlg::onTimer()
{
    // close() sends a close event even to a hidden dialog, and closeEvent() is where m_shown goes
    // back to false. Hiding alone would leave isShowing() true.
    hide();
    close();
}

void ImageSaveInfoDlg::on_btnView_clicked()
{
    if (m_folder.isEmpty())
        return;
    // Emitted before the folder is checked, so listeners hear of the click even when the folder
    // cannot be created.
    emit openUrl();
    // A missing folder is created with its parents; if that fails, nothing is opened.
    if (!QDir(m_folder).exists() && !QDir().mkpath(m_folder))
        return;
    // absolutePath() turns a relative folder such as "." into a full path, which a file URL needs.
    tavrin::openUrlExternally(QUrl::fromLocalFile(QDir(m_folder).absolutePath()));
}

void ImageSaveInfoDlg::showEvent(QShowEvent* event)
{
    m_shown = true;
    // setSavePath() may have started the timer already; that run is kept rather than begun again.
    if (!m_timer.isActive())
        m_timer.start();
    QDialog::showEvent(event);
}

void ImageSaveInfoDlg::closeEvent(QCloseEvent* event)
{
    // Otherwise a timer left over from this showing could close the next one early.
    if (m_timer.isActive())
        m_timer.stop();
    m_shown = false;
    QDialog::closeEvent(event);
}

ErrHintDlg::ErrHintDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ErrHintDlg"));
    resize(512, 60);
    // The null pointer leaves out the "View" button.
    buildPopup(this, horizontalLayout_2, frame_bk, verticalLayout, horizontalLayout, label_logo, label_text, nullptr);
    setWindowTitle(tr("ErrHintDlg"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(kHintMs);
    connect(&m_timer, &QTimer::timeout, this, &ErrHintDlg::onTimer);
}

// The level is ignored. The timer is not touched, so a new text on a visible pop-up lasts only for
// the time that remains.
void ErrHintDlg::setMessage(int, const QString& text) { label_text->setText(text); }

void ErrHintDlg::retranslateUi() { setWindowTitle(tr("ErrHintDlg")); }

void ErrHintDlg::onTimer()
{
    hide();
    close();
}

void ErrHintDlg::showEvent(QShowEvent* event)
{
    m_shown = true;
    // Nothing else in this class starts the timer, so the display time begins with the show event.
    if (!m_timer.isActive())
        m_timer.start();
    QDialog::showEvent(event);
}

void ErrHintDlg::closeEvent(QCloseEvent* event)
{
    if (m_timer.isActive())
        m_timer.stop();
    m_shown = false;
    QDialog::closeEvent(event);
}

CVideoBackgroundForm::CVideoBackgroundForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CVideoBackgroundForm"));
    resize(412, 311);
    setWindowTitle(tr("Form"));
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    frame_BK = new QFrame(this);
    frame_BK->setObjectName(QStringLiteral("frame_BK"));
    frame_BK->setFrameShape(QFrame::StyledPanel);
    frame_BK->setFrameShadow(QFrame::Raised);
    horizontalLayout->addWidget(frame_BK);
    verticalLayout = new QVBoxLayout(frame_BK);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->addItem(new QSpacerItem(20, 220, QSizePolicy::Minimum, QSizePolicy::Expanding));
    label_ErrMsg = new QLabel(frame_BK);
    label_ErrMsg->setObjectName(QStringLiteral("label_ErrMsg"));
    label_ErrMsg->setMinimumSize(0, 0);
    label_ErrMsg->setAlignment(Qt::AlignCenter);
    label_ErrMsg->setWordWrap(true); // a refusal's reason is a sentence or two
    verticalLayout->addWidget(label_ErrMsg);
    verticalLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Items 0 and 2 are the spacers around the label. Of 400 spare pixels about 300 go above the
    // text and 100 below, which puts it in the lower part of the panel.
    verticalLayout->setStretch(0, 3);
    verticalLayout->setStretch(2, 1);
    // Starts without an error; the label and the frame must exist by now.
    setErrorType(0);
}

void CVideoBackgroundForm::setErrorType(int kind, const QString& reason)
{
    // Stored first, so that retranslateUi() can repeat the call with the same kind and reason.
    m_kind = kind;
    m_reason = reason;
    QString text;
    switch (kind) {
    case 1:
        text = tr("GigE driver is not installed.");
        break;
    case 2:
        text = tr("ERROR_STREAM_CHANNEL_ERROR");
        break;
    case 3:
        text = tr("NOT SUPPORTED IMAGE FORMAT");
        break;
    case 4:
        text = tr("Get AcquisitionMode Param failed.");
        break;
    case kStreamRefused:
        // Looked up in the translations of the CVideoForm context, not of this class.
        text = QCoreApplication::translate("CVideoForm", "Open stream error.");
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + reason;
        break;
    default:
        label_ErrMsg->hide();
        label_ErrMsg->clear();
        // The frame is enabled only while no error is shown. The label is its child, so an error
        // text is drawn in the disabled state.
        frame_BK->setEnabled(true);
        return;
    }
    label_ErrMsg->setText(text);
    label_ErrMsg->show();
    frame_BK->setEnabled(false);
}

void CVideoBackgroundForm::retranslateUi()
{
    setWindowTitle(tr("Form"));
    // The fixed text is translated anew, while the reason is shown again just as it was passed in.
    setErrorType(m_kind, m_reason);
}
