/*
 * Shows one picture file in a resizable dialog and offers to open its folder or save a copy.
 * loadImage() sets the path that both button slots work on, so it comes before they have any use.
 * The copy is made from the file on disk, not from the image in memory, and so keeps its format
 * and contents.
 */
#include "UnitHistoryWidget/ImageShowDlg.h"

#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/RegionEdit/DrawableImageView.h"
#include "Utils/ChildProcess.h"

#include "Pellor.h"
#include "SafeWrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Translates in the fixed context "CImageShowDlg", under which the texts must be listed in the
// translation files.
QString trImageShowDlg(const char* text) { return QCoreApplication::translate("CImageShowDlg", text); }
} // namespace

CImageShowDlg::CImageShowDlg(const QString& title, QWidget* parent) : CFrameDialog(QString(), parent), m_title(title)
{
    setObjectName(QStringLiteral("CImageShowDlg"));
    setTitle(title);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("imageShowContent"));
    content->resize(893, 549);
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    m_view = new CDrawableImageView(content);
    m_view->setObjectName(QStringLiteral("imgWidget"));
    m_view->setMinimumSize(320, 200);
    layout->addWidget(m_view, 1);
    auto* row = new QHBoxLayout;
    m_fileDirBtn = tavrin::makeNamed<QPushButton>(content, "fileDirBtn");
    m_saveCopyBtn = tavrin::makeNamed<QPushButton>(content, "saveCopyBtn");
    m_saveCopyBtn->setProperty("highlight", true);
    row->addWidget(m_fileDirBtn);
    row->addStretch(1);
    row->addWidget(m_saveCopyBtn);
    layout->addLayout(row);
    setContentWidget(content);
    setResizable(true);
    resize(893, 549 + 40);
    retranslateUi();

    connect(m_fileDirBtn, &QPushButton::clicked, this, &CImageShowDlg::on_fileDirBtn_clicked);
    connect(m_saveCopyBtn, &QPushButton::clicked, this, &CImageShowDlg::on_saveCopyBtn_clicked);
}

CImageShowDlg::~CImageShowDlg() = default;

void CImageShowDlg::retranslateUi()
{
    m_fileDirBtn->setText(trImageShowDlg("File Directory"));
    m_saveCopyBtn->setText(trImageShowDlg("Save Copy"));
}

bool CImageShowDlg::loadImage(const QString& path)
{
    // Stored before reading, so the folder and copy buttons refer to the new file even if it
    // cannot be decoded.
    m_path = path;
    QImageReader reader(path);
    // The format is found from the contents, so a JPEG file named .bmp still opens.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    // Reached after a successful read, so a failed one leaves the old picture with its shapes.
    m_view->clearShape();
    m_image = image;
    m_view->setImage(m_image);
    return true;
}

void CImageShowDlg::on_fileDirBtn_clicked()
{
    if (m_path.isEmpty())
        return;
    // Opens the containing folder, not the picture.
    tavrin::openUrlExternally(QUrl::fromLocalFile(QFileInfo(m_path).absolutePath()));
}

void CImageShowDlg::on_saveCopyBtn_clicked()
{
    const QFileInfo info(m_path);
    // The part after the last dot: "a.b.png" gives "png" and the filter "*.png".
    const QString suffix = m_path.section(QLatin1Char('.'), -1);
    const QString target = tavrin::getSaveFileName(this, trImageShowDlg("Save a copy as"), info.absolutePath(),
                                                   QStringLiteral("Config Files (*.%1)").arg(suffix));
    // An empty name means that the dialog was cancelled.
    if (target.isEmpty())
        return;
    // Choosing the source itself leaves nothing to copy. Comparing absolute paths also catches a
    // relative m_path.
    if (QFileInfo(target).absoluteFilePath() == info.absoluteFilePath())
        return;
    // The file dialog asked before an existing file is replaced; it is replaced whole or kept.
    QString reason;
    if (!tavrin::copyFileSafely(m_path, target, &reason)) {
        LOG_ERROR("copy %s to %s failed: %s", m_path.toLocal8Bit().constData(), target.toLocal8Bit().constData(),
                  reason.toLocal8Bit().constData());
        // Escaped so that characters such as "<" in the path are shown and not read as markup.
        showMessageBox(tavrin::escapeMessageText(trImageShowDlg("Failed to save a copy of the picture:") + QLatin1Char('\n') + target),
                       this, tavrin::MsgOk, tavrin::MsgWarning);
    }
}
