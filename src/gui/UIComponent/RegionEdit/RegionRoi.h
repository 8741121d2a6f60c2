// Editor of a camera's code regions on a picture taken from it: the regions over
// the picture on the left, the settings of one region on the right. Every change
// is written to the camera at once through the region model.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"
#include "UIComponent/Dialogs/FrameDialog.h"
#include "UIComponent/RegionEdit/RegionRect.h"

#include <QImage>
#include <QList>
#include <QRectF>

class CGridConfgDlg;
class CMultiROIDrawableImageView;

class RegionRoi : public CFrameDialog {
    Q_OBJECT
public:
    explicit RegionRoi(QWidget* parent = nullptr);
    ~RegionRoi() override;

    bool setImage(const QImage& image);
    void setDevice(const CRvDevicePtr& device, double scaleX, double scaleY);

    CRegionRectManager& regionModel() { return m_model; }
    CMultiROIDrawableImageView* view() const;
    CGridConfgDlg* gridDialog() const { return m_gridDialog; }

public slots:
    QString addNewRect(QRectF rect);
    void addNewGridRect(QList<QRectF> rects);
    void delRect(QString selectorName);
    void resizeRect(QString selectorName);
    void moveRect(QString selectorName);
    void selectRect(QString selectorName);
    void setGridEnable();
    void pressed();

private slots:
    void onCodeRegionEnableStateChanged(int state);
    void onAreaNameCurrentIndexChanged(int index);
    void onExpectCodeNumValueChanged(int value);
    void onCodeRegionEnableOutStateChanged(int state);
    void onCheckBoxAdvancedStateChanged(int state);
    void onNoReadEditingFinished();
    void onGoodReadEditingFinished();
    void onPartialReadEditingFinished();
    void onOverReadEditingFinished();
    void onCodeRegionLeftTopXEditingFinished();
    void onCodeRegionLeftTopYEditingFinished();
    void onCodeRegionRightBottomXEditingFinished();
    void onCodeRegionRightBottomYEditingFinished();
    void onCodeRegionLeftTopXValueChanged(int value);
    void onCodeRegionLeftTopYValueChanged(int value);
    void onCodeRegionRightBottomXValueChanged(int value);
    void onCodeRegionRightBottomYValueChanged(int value);
    void onCodeRegionMatchCriterionChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void initControls();
    QString refreshAreaList(const QString& preferred);
    void showRegion(const QString& name);
    void setItemInfo(const QString& name, const CRegionRect& record);
    void setCornerRanges(int width, int height);
    void setAdvancedVisible(bool visible);
    void setDetailsEnabled(bool enabled);
    QString currentName() const;
    // The current region selected on the camera, or null when it cannot be.
    CRegionRect* selectedCurrent();
    bool connected() const;
    // Adds one region under `name`; false when the camera could not select it.
    bool addRegion(const QString& name, const QString& userName, const QRectF& rect);
    void cornerRefused(class QSpinBox* box, int shown);
    void showLimitMessage();

    struct Form;
    Form* ui;
    QWidget* m_parentPage;
    CGridConfgDlg* m_gridDialog = nullptr;
    CRvDevicePtr m_device;
    QImage m_image;
    CRegionRectManager m_model;
};
