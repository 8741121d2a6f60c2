// Viewer of one saved picture of the read-result history, with its folder and a copy.
#pragma once

#include "UIComponent/Dialogs/FrameDialog.h"

#include <QImage>
#include <QString>

class CDrawableImageView;
class QPushButton;

class CImageShowDlg : public CFrameDialog {
    Q_OBJECT
public:
    CImageShowDlg(const QString& title, QWidget* parent = nullptr);
    ~CImageShowDlg() override;

    // False when the file cannot be read as an image; the view then keeps what it showed.
    bool loadImage(const QString& path);

    QString imagePath() const { return m_path; }
    QImage image() const { return m_image; }
    CDrawableImageView* imageView() const { return m_view; }
    void retranslateUi();

public slots:
    void on_fileDirBtn_clicked();
    void on_saveCopyBtn_clicked();

private:
    QString m_title;
    QString m_path;
    QImage m_image;
    CDrawableImageView* m_view = nullptr;
    QPushButton* m_fileDirBtn = nullptr;
    QPushButton* m_saveCopyBtn = nullptr;
};
