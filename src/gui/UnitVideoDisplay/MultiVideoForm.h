// The grid of the 16 video panes: shows 1, 2, 4, 9 or 16 of them, places the
// devices that open, keeps the selection, maximises and swaps panes, forwards
// the video area's commands and shows the panes' hint pop-ups.
#pragma once

#include "UnitVideoDisplay/VideoHintForms.h"

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QWidget>

#include <array>

class CVideoForm;
class QGridLayout;
class QHBoxLayout;

class CMultiVideoForm : public QWidget {
    Q_OBJECT
public:
    explicit CMultiVideoForm(QWidget* parent = nullptr);
    ~CMultiVideoForm() override;

    int paneCount() const { return m_paneCount; }
    void setPaneLayout(int count, bool keepHidden);
    void changeModel(int mode);
    void onDeviceOpening(const CRvDevicePtr& device);
    void selectDevice(const CRvDevicePtr& device);
    void removeDevice(const CRvDevicePtr& device);
    void setDeviceWaitState(const CRvDevicePtr& device, int messageType);
    bool startPlay(const CRvDevicePtr& device);
    bool stopPlay(const CRvDevicePtr& device);
    bool snapShot(const CRvDevicePtr& device);
    bool setRecord(const CRvDevicePtr& device, bool on);
    void clickZoomIn();
    void clickZoomOut();
    void clickZoom100();
    void clickZoomFit();
    void clickGotoCenter();
    void clickReverseX();
    void clickReverseY();
    void clickLockMove();
    void setChunkDataEnabled(bool on);
    void setCrosshairEnabled(bool on);
    void setTextEnabled(bool on);
    void retranslateUi();

    // Looking inside (tests).
    CVideoForm* pane(int formId) const { return m_panes.at(size_t(formId)); }
    CVideoForm* paneAt(int position) const { return m_positions.at(size_t(position)); }
    int selected() const { return m_selected; }
    bool isMaximized() const { return m_maximized; }
    ImageSaveInfoDlg* imageSaveHint() const { return m_saveHint; }
    ErrHintDlg* errorHint() const { return m_errHint; }
    // Where a pop-up of `size` goes: centred over the grid, 35 px below its top (global).
    QPoint hintPosition(const QSize& size) const;

signals:
    void layout_changed();
    void select_device(CRvDevicePtr device);
    void singalOneTriggerClicked();
    void sendSaveImageInfo(QString, qlonglong, QString);
    // A pane's recording went on or off.
    void recordChanged(CRvDevicePtr device, bool on);
    void signalDeviceConnected(CRvDevicePtr device);

public slots:
    void OnFormHighLighted(int id);
    void OnMaxMizeForm(int id);
    void OnSwapForm(int dragged, int target);
    void onShowImageSaveDlg(EN_IMAGE_MSG_MODE mode, QString folder);
    void onSelectDevice(CRvDevicePtr device);
    void onOpenUrl();
    void onShowErrHintDlg(int level, QString text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout(int count, bool keepHidden);
    int firstFreePane() const;
    int columnsPerRow() const;
    void select(int id);
    void maximizePane(int id);
    CVideoForm* firstShowing(const CRvDevicePtr& device) const;
    CVideoForm* toolTarget() const;

    QHBoxLayout* horizontalLayout_2 = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QGridLayout* gridLayoutMain = nullptr;
    std::array<CVideoForm*, 16> m_panes{};
    std::array<CVideoForm*, 16> m_positions{};
    bool m_maximized = false;
    int m_paneCount = 255;
    int m_selected = 0;
    int m_workModel = -1;
    ImageSaveInfoDlg* m_saveHint = nullptr;
    ErrHintDlg* m_errHint = nullptr;
    bool m_ignoreEmptySelection = false;
};
