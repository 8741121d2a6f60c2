// One region of interest of a given kind drawn on a camera picture; the caller
// reads it back in picture pixels after "OK".
#pragma once

#include "UIComponent/Dialogs/FrameDialog.h"

#include <QImage>
#include <QRectF>

class CDrawableImageView;

class ROIDialog : public CFrameDialog {
    Q_OBJECT
public:
    ROIDialog(const QString& roiKind, QWidget* parent = nullptr);
    ~ROIDialog() override;

    bool setImage(const QImage& image);
    // The ROI the page has, in picture pixels; shown when the dialog opens.
    void setRect(const QRectF& rect);
    QRectF getRect() const;

    // Title of a ROI kind; empty for kinds outside the table.
    static QString titleOf(const QString& roiKind);
    CDrawableImageView* view() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Form;
    Form* ui;
    QImage m_image;
    QString m_roiKind;
    bool m_hasRect = false;
};
