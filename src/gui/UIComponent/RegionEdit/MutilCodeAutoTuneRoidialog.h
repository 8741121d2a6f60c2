// The auto-tune ROIs marked on the camera's live picture, the picture adjusted
// (AutoLight, then AutoFocus) and the camera's auto-tune asked for.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"
#include "UIComponent/Dialogs/FrameDialog.h"
#include "UIComponent/RegionEdit/AutoTuneRoiRect.h"

#include <QImage>
#include <QRectF>

#include <atomic>
#include <thread>

class CMultiCodeAutoTuneROIDrawableImageView;

class MutilCodeAutoTuneRoidialog : public CFrameDialog {
    Q_OBJECT
public:
    explicit MutilCodeAutoTuneRoidialog(QWidget* parent = nullptr);
    ~MutilCodeAutoTuneRoidialog() override;

    bool setImage(const QImage& image);
    // Loads the ROIs and starts the live picture.
    void setDevice(const CRvDevicePtr& device, double scaleX, double scaleY);

    CAutoTuneRoiManager& roiModel() { return m_roiManager; }
    CMultiCodeAutoTuneROIDrawableImageView* view() const;
    // The capture loop runs.
    bool isCapturing() const { return !m_loopDone.load(); }

signals:
    void signPushButtonClicked(CRvDevicePtr device, QString command, bool checked);
    void sigROIDlgClosed();

public slots:
    QString addNewRect(QRectF rect);
    void delRect(QString selectorName);
    void resizeRect(QString selectorName);
    void moveRect(QString selectorName);
    void selectRect(QString selectorName);

private slots:
    void onImageAdjust();
    void onOk();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void startCapture();
    // Ends the loop (also a frame wait in progress) and joins the thread.
    void stopCapture();
    void captureLoop(CRvDevicePtr device);
    // The ROI selected on the camera, or null when it cannot be.
    CAutoTuneRoiRect* selected(const QString& name);
    void showDeviceMessage(const QString& text);

    struct Form;
    Form* ui;
    CRvDevicePtr m_device;
    QImage m_image;
    std::atomic<int> m_pendingAutoFocus{0};
    CAutoTuneRoiManager m_roiManager;
    std::thread m_captureThread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_loopDone{true};
};
