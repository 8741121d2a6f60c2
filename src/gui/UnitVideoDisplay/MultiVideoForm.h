// The grid of the 16 video panes: shows 1, 2, 4, 9 or 16 of them, places the
// devices that open, keeps the selection, maximises and swaps panes, forwards
// the video area's commands and shows the panes' hint pop-ups. A pane is made
// when a layout first shows it (or when asked for by id).
#pragma once

#include "UnitVideoDisplay/VideoHintForms.h"

#include "LogicProcessor/Core/RvMessageFwd.h"
#include "UIComponent/Dialogs/MadeOnUse.h"

#include <QWidget>

#include <array>
#include <optional>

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
    // A pane for a reader being opened; with `waitForm`, the pane shows the opening wait
    // form over bars held until the wait ends (see CVideoForm::setOpeningDevice).
    void onDeviceOpening(const CRvDevicePtr& device, bool waitForm = false);
    // Makes the next part of a pane's bars held while its reader opens (see
    // CVideoForm::setOpeningDevice); false when no pane has any left.
    bool buildHeldPane();
    void selectDevice(const CRvDevicePtr& device);
    void removeDevice(const CRvDevicePtr& device);
    void setDeviceWaitState(const CRvDevicePtr& device, int messageType);
    // Ends the wait box a pane of the reader shows; false when none showed one.
    bool endDeviceWaitState(const CRvDevicePtr& device);
    bool startPlay(const CRvDevicePtr& device);
    // The stream start on the device's worker; failures of several panes give one box.
    bool startPlayInBackground(const CRvDevicePtr& device);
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

    // The pane of a form id, made now if no layout showed it yet.
    CVideoForm* pane(int formId) const;
    // The pane placed at a grid position (row by row).
    CVideoForm* paneAt(int position) const { return pane(m_positions.at(size_t(position))); }
    // Whether the pane of a form id was made yet.
    bool isPaneMade(int formId) const { return m_panes.at(size_t(formId)) != nullptr; }
    int selected() const { return m_selected; }
    bool isMaximized() const { return m_maximized; }
    // The hint pop-ups, made when first shown.
    ImageSaveInfoDlg* imageSaveHint() const { return m_saveHint.get(); }
    ErrHintDlg* errorHint() const { return m_errHint.get(); }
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
    void onStreamStartFailed();
    void tellStartFailureWhenSettled(int delayMs);
    void relayout(int count, bool keepHidden);
    int firstFreePane() const;
    int columnsPerRow() const;
    void select(int id);
    void maximizePane(int id);
    CVideoForm* firstShowing(const CRvDevicePtr& device) const;
    CVideoForm* toolTarget() const;

    CVideoForm* makePane(int id);

    QHBoxLayout* horizontalLayout_2 = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QGridLayout* gridLayoutMain = nullptr;
    // Made on first use (pane() is const for callers that only look).
    mutable std::array<CVideoForm*, 16> m_panes{};
    // Form id at each grid position.
    std::array<int, 16> m_positions{};
    // Display switches the grid passed on, for panes made later.
    std::optional<bool> m_chunkData, m_crosshair, m_text;
    bool m_maximized = false;
    int m_paneCount = 255;
    int m_selected = 0;
    int m_workModel = -1;
    tavrin::MadeOnUse<ImageSaveInfoDlg> m_saveHint;
    tavrin::MadeOnUse<ErrHintDlg> m_errHint;
    bool m_ignoreEmptySelection = false;
    bool m_startFailureShown = false;  // the box for failed stream starts is up or queued
};
