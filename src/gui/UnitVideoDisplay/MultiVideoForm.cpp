/*
 * Manages a grid of up to 16 video panes and routes device commands to them. Panes are stored by
 * form id, while a second table gives the form id at each grid position; swapping changes that
 * table and never the ids. Each change of layout goes through relayout, which makes the panes it
 * needs and fills the cells in table order. Commands for a device look up the first pane showing
 * it, and the zoom and move commands go to a tool target instead. Pane signals come back here to
 * select, maximise, swap or show a hint.
 */
#include "UnitVideoDisplay/MultiVideoForm.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"

#include "UnitVideoDisplay/VideoDisplayForm.h"
#include "UnitVideoDisplay/VideoForm.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Dialogs/StayOnTop.h"

#include "UIComponent/Modal/CommonMessageBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QTimer>
#include <QHBoxLayout>

namespace {

// Cells of the 4 x 4 grid that a layout uses, and its columns per row.
bool cellUsed(int count, int row, int column)
{
    switch (count) {
    case 1: return row == 0 && column == 0;
    case 2: return row == 0 && column < 2;
    case 4: return row < 2 && column < 2;
    case 9: return row < 3 && column < 3;
    case 16: return true;
    default: return false;
    }
}

// Must agree with cellUsed, since a swap turns a cell into a position as row * columns + column.
int columnsOf(int count) { return count == 1 ? 1 : count == 9 ? 3 : count == 16 ? 4 : 2; }

bool isLayoutCount(int count) { return count == 1 || count == 2 || count == 4 || count == 9 || count == 16; }

} // namespace

CMultiVideoForm::CMultiVideoForm(QWidget* parent)
    : QWidget(parent),
      m_saveHint([this] {
          // Without a parent widget no Qt parent deletes this dialog; the destructor resets its
          // holder.
          auto* hint = new ImageSaveInfoDlg(nullptr);
          connect(hint, &ImageSaveInfoDlg::openUrl, this, &CMultiVideoForm::onOpenUrl);
          return hint;
      }),
      m_errHint([] { return new ErrHintDlg(nullptr); })
{
    // 1.
    setObjectName(QStringLiteral("CMultiVideoForm"));
    resize(726, 360);
    horizontalLayout_2 = new QHBoxLayout(this);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    horizontalLayout_2->addWidget(widget);
    horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    gridLayoutMain = new QGridLayout();
    gridLayoutMain->setObjectName(QStringLiteral("gridLayoutMain"));
    gridLayoutMain->setSpacing(0);
    horizontalLayout->addLayout(gridLayoutMain);
    retranslateUi();

    // 2. Panes are made when first shown.
    for (int p = 0; p < 16; ++p)
        m_positions[size_t(p)] = p;

    // The one-shot trigger goes to the pane shown first (pane 0 unless swapped).
    connect(this, &CMultiVideoForm::singalOneTriggerClicked, this, [this] { paneAt(0)->triggerOnce(); });

    // 3.
    relayout(1, false);
}

CMultiVideoForm::~CMultiVideoForm()
{
    // The panes go while this object's members still exist. Left to the Qt parent, they would be
    // deleted in the base destructor, after the members that the connected slots use.
    for (CVideoForm*& pane : m_panes) {
        delete pane;
        pane = nullptr;
    }
    m_errHint.reset();
    m_saveHint.reset();
}

int CMultiVideoForm::columnsPerRow() const { return columnsOf(m_paneCount); }

CVideoForm* CMultiVideoForm::pane(int formId) const
{
    // An id outside 0..15, negative ones included, makes at() throw instead of reading past the
    // array.
    CVideoForm* made = m_panes.at(size_t(formId));
    return made ? made : const_cast<CMultiVideoForm*>(this)->makePane(formId);
}

CVideoForm* CMultiVideoForm::makePane(int id)
{
    auto* pane = new CVideoForm(this);
    pane->hide();
    pane->setFormId(id);
    // Stored before the calls below, so that a nested pane(id) finds this pane and does not make a
    // second one.
    m_panes[size_t(id)] = pane;
    connect(pane, &CVideoForm::form_selected, this, &CMultiVideoForm::OnFormHighLighted);
    connect(pane, &CVideoForm::maxmize_form, this, &CMultiVideoForm::OnMaxMizeForm);
    connect(pane, &CVideoForm::exchange_form, this, &CMultiVideoForm::OnSwapForm);
    connect(pane, &CVideoForm::signalShowImageSaveDlg, this, &CMultiVideoForm::onShowImageSaveDlg);
    connect(pane, &CVideoForm::select_device, this, &CMultiVideoForm::onSelectDevice);
    connect(pane, &CVideoForm::sendSaveImageInfo, this, &CMultiVideoForm::sendSaveImageInfo);
    connect(pane, &CVideoForm::signalRecordChanged, this, &CMultiVideoForm::recordChanged);
    connect(pane, &CVideoForm::signalShowErrHintDlg, this, &CMultiVideoForm::onShowErrHintDlg);
    connect(pane, &CVideoForm::streamStartFailed, this, &CMultiVideoForm::onStreamStartFailed);
    // A late pane catches up with the current layout and switches. A switch never set on the grid
    // leaves the pane's own default in place.
    pane->setLayoutCount(m_paneCount);
    if (m_chunkData)
        pane->setChunkDataEnabled(*m_chunkData);
    if (m_crosshair)
        pane->setCrosshairEnabled(*m_crosshair);
    if (m_text)
        pane->setTextEnabled(*m_text);
    return pane;
}

void CMultiVideoForm::relayout(int count, bool keepHidden)
{
    m_maximized = false;
    // Set before any pane is made below, because makePane passes this count on to the new pane.
    m_paneCount = count;
    // The container stays hidden while panes move between cells. With keepHidden the caller has to
    // show it again.
    widget->hide();
    if (isLayoutCount(count)) {
        for (int p = 0; p < 16; ++p) {
            // Panes within the count are made if needed and shown again, which also undoes the
            // hiding done by maximizePane. Those beyond it are hidden if they exist, so a small
            // layout doesn't build all 16.
            if (p < count)
                paneAt(p)->setVisible(true);
            else if (CVideoForm* made = m_panes[size_t(m_positions[size_t(p)])])
                made->setVisible(false);
        }
        // Every pane leaves the grid first; otherwise one placed before would keep its old cell
        // entry beside the new one.
        for (CVideoForm* pane : m_panes)
            if (pane)
                gridLayoutMain->removeWidget(pane);
        // Counts grid positions row by row. For 4 panes, positions 0 to 3 land in cells (0,0),
        // (0,1), (1,0) and (1,1).
        int next = 0;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                if (cellUsed(count, row, column))
                    gridLayoutMain->addWidget(paneAt(next++), row, column, 1, 1);
    }
    for (CVideoForm* pane : m_panes)
        if (pane)
            pane->setLayoutCount(count);
    // The selected pane may lie outside the new layout; it stays selected, and pane() makes it if
    // needed.
    pane(m_selected)->setSelected(true);
    if (!keepHidden)
        widget->show();
    emit layout_changed();
}

void CMultiVideoForm::setPaneLayout(int count, bool keepHidden)
{
    // The same count still needs a relayout while a pane is maximised, since that is what brings
    // the others back.
    if (!m_maximized && count == m_paneCount)
        return;
    relayout(count, keepHidden);
}

int CMultiVideoForm::firstFreePane() const
{
    // Searches in grid order but returns a form id, which differs from the position after a swap.
    for (int p = 0; p < m_paneCount && p < 16; ++p)
        if (paneAt(p)->isFree())
            return m_positions[size_t(p)];
    return -1;
}

void CMultiVideoForm::select(int id)
{
    if (id != m_selected)
        pane(m_selected)->setSelected(false);
    // Also done when the id is unchanged, because selectDevice may have cleared the highlight
    // without changing m_selected.
    pane(id)->setSelected(true);
    m_selected = id;
}

void CMultiVideoForm::onDeviceOpening(const CRvDevicePtr& device, bool waitForm)
{
    int id = firstFreePane();
    // Grows the grid one step at a time until a pane is free. With 4 busy panes it goes to 9 and
    // takes position 4. Each step ends a maximised view as well.
    while (id == -1 && m_paneCount != 16) {
        const int next = m_paneCount == 1 ? 2 : m_paneCount == 2 ? 4 : m_paneCount == 4 ? 9 : 16;
        relayout(next, false);
        id = firstFreePane();
    }
    // All 16 panes are busy, so the device gets none and the selection stays as it was.
    if (id == -1)
        return;
    if (waitForm) {
        pane(id)->setOpeningDevice(device);
        pane(id)->setWaitState(EN_MSG_OPEN_BEGIN);
    } else {
        pane(id)->setDevice(device);
    }
    select(id);
}

bool CMultiVideoForm::buildHeldPane()
{
    // Stops at the first pane that still had something to build, so one call does one piece of
    // work and the caller repeats it until false.
    for (CVideoForm* pane : m_panes)
        if (pane && pane->buildHeldBars())
            return true;
    return false;
}

void CMultiVideoForm::changeModel(int mode)
{
    m_workModel = mode;
    CApplicationState* state = CApplicationState::instance();
    const QVector<CRvDevicePtr> devices = mode == 0 ? state->devices() : state->chosenDevices();
    // Sampled before the loop below stops the streams, as afterwards it could no longer tell which
    // devices to restart.
    QVector<bool> streaming;
    for (const CRvDevicePtr& d : devices)
        streaming << (d && d->isStreamOpened());
    // Every pane, shown or not: a pane hidden by a smaller layout may still hold a
    // streaming device, whose stream must end (and its threads be joined) before the
    // device is bound and started again below.
    for (int id = 0; id < 16; ++id) {
        CVideoForm* pane = m_panes[size_t(id)];
        if (!pane)
            continue;  // never shown: no device
        if (id >= m_paneCount && !pane->device())
            continue;
        // The stop signal goes out while the pane still holds its device; the next call takes the
        // device away.
        if (pane->displayForm())
            emit pane->displayForm()->singalClickStopPlay();
        pane->setDevice(CRvDevicePtr());
    }
    const int n = devices.size();
    // The smallest layout that holds all devices: 2 give 2, 3 give 4, 5 give 9 and 10 give 16.
    // Devices past the 16th get no pane.
    const int target = n > 9 ? 16 : n > 4 ? 9 : n > 2 ? 4 : n > 1 ? 2 : 1;
    if (m_maximized || target != m_paneCount)
        relayout(target, false);
    // Devices go to the panes shown at positions 0, 1, ... (after swaps these may
    // have other form ids).
    for (int i = 0; i < n && i < 16; ++i) {
        CVideoForm* pane = paneAt(i);
        pane->setDevice(devices.at(i));
        // Mode 0 starts every placed device; other modes restart those that were streaming on
        // entry.
        if ((mode == 0 || streaming.at(i)) && pane->displayForm())
            emit pane->displayForm()->signalClickStartPlay();
    }
}

CVideoForm* CMultiVideoForm::firstShowing(const CRvDevicePtr& device) const
{
    // Goes by form id, not by grid position, and includes panes hidden by the current layout.
    for (CVideoForm* pane : m_panes)
        if (pane && pane->isShowingDevice(device))
            return pane;
    return nullptr;
}

void CMultiVideoForm::maximizePane(int id)
{
    // The pane count and the cells stay untouched, so that a later relayout can restore the same
    // grid.
    for (CVideoForm* pane : m_panes)
        if (pane && pane->formId() != id && gridLayoutMain->indexOf(pane) >= 0)
            pane->hide();
    pane(id)->setMaximized(true);
    pane(id)->setSelected(false);
    m_maximized = true;
}

void CMultiVideoForm::selectDevice(const CRvDevicePtr& device)
{
    if (!device) {
        // Set by onSelectDevice when a pane without a device was picked. One empty selection is
        // swallowed here, so that the pane just picked keeps its highlight.
        if (m_ignoreEmptySelection) {
            m_ignoreEmptySelection = false;
            return;
        }
        // The highlight goes, but m_selected keeps its id and remains the target of the tool
        // commands.
        pane(m_selected)->setSelected(false);
        return;
    }
    CVideoForm* showing = firstShowing(device);
    if (!showing) {
        pane(m_selected)->setSelected(false);
        return;
    }
    select(showing->formId());
    if (m_maximized) {
        widget->hide();
        // Restores the full grid before another pane is maximised. It works with an unchanged
        // count because m_maximized is still true, and the container stays hidden so the grid in
        // between is not seen.
        setPaneLayout(m_paneCount, true);
        maximizePane(showing->formId());
        widget->show();
    }
}

void CMultiVideoForm::removeDevice(const CRvDevicePtr& device)
{
    // Clears each pane showing the device, not just the first one found.
    for (CVideoForm* pane : m_panes)
        if (pane && pane->isShowingDevice(device))
            pane->setDevice(CRvDevicePtr());
}

void CMultiVideoForm::setDeviceWaitState(const CRvDevicePtr& device, int messageType)
{
    if (CVideoForm* pane = firstShowing(device))
        pane->setWaitState(messageType);
}

bool CMultiVideoForm::endDeviceWaitState(const CRvDevicePtr& device)
{
    CVideoForm* pane = firstShowing(device);
    if (!pane || !pane->waitOverlay())
        return false;
    pane->setWaitState(-1);
    return true;
}

bool CMultiVideoForm::startPlay(const CRvDevicePtr& device)
{
    CVideoForm* pane = firstShowing(device);
    return pane && pane->onStartPlay();
}

bool CMultiVideoForm::startPlayInBackground(const CRvDevicePtr& device)
{
    CVideoForm* pane = firstShowing(device);
    return pane && pane->startPlayInBackground();
}

void CMultiVideoForm::onStreamStartFailed()
{
    // A "Connect all" tells its readers' refused starts in its own message at its end.
    if (CDeviceManager::instance()->isConnectAllReportPending())
        return;
    // Readers connected together that fail together are told once, after the others came up.
    if (m_startFailureShown)
        return;
    // Set before the box is queued, so further failures join it instead of opening their own.
    m_startFailureShown = true;
    tellStartFailureWhenSettled(0);
}

void CMultiVideoForm::tellStartFailureWhenSettled(int delayMs)
{
    // Starts still running may fail too: the box waits for them (each start is bounded).
    QTimer::singleShot(delayMs, this, [this] {
        // Any device still starting puts the box off by another 50 ms. The timer is bound to this
        // object, so it doesn't fire once the form is gone.
        for (CVideoForm* pane : m_panes)
            if (pane && pane->device() && pane->device()->isStreamStarting()) {
                tellStartFailureWhenSettled(50);
                return;
            }
        // Each refused reader with its reason.
        QStringList reasons;
        for (CVideoForm* pane : m_panes) {
            const CRvDevicePtr device = pane ? pane->device() : CRvDevicePtr();
            // Reports devices that are connected, not streaming and have an error text. One that
            // disconnected or came up in the meantime is left out.
            if (!device || !device->isConnected() || device->isStreamOpened() || device->streamError().isEmpty())
                continue;
            QString name;
            // Falls back to the camera key when no name can be generated or it is empty.
            if (!device->generateDeviceNameByUserID(name) || name.isEmpty())
                name = device->getCameraKey();
            reasons << name + QStringLiteral(": ") + device->streamError();
        }
        showMessageBox(QCoreApplication::translate("CVideoForm", "Open stream error."), this, tavrin::MsgOk,
                       tavrin::MsgCritical, reasons.join(QLatin1Char('\n')));
        // Cleared once the message call returns, so that a later failure can open a new box.
        m_startFailureShown = false;
    });
}

bool CMultiVideoForm::stopPlay(const CRvDevicePtr& device)
{
    CVideoForm* pane = firstShowing(device);
    if (pane)
        pane->onStopPlay();
    // Tells whether a pane showed the device, not whether the stop succeeded; snapShot and
    // setRecord answer the same way.
    return pane != nullptr;
}

bool CMultiVideoForm::snapShot(const CRvDevicePtr& device)
{
    CVideoForm* pane = firstShowing(device);
    if (pane)
        pane->onSnapShotClicked();
    return pane != nullptr;
}

bool CMultiVideoForm::setRecord(const CRvDevicePtr& device, bool on)
{
    CVideoForm* pane = firstShowing(device);
    if (pane)
        pane->onRecordClicked(on);
    return pane != nullptr;
}

CVideoForm* CMultiVideoForm::toolTarget() const
{
    if (m_selected < 0 || m_selected > 15)
        return nullptr;
    // With m_workModel at 0 or still -1 the selected pane is the target; in other modes it is the
    // pane at the first grid position. A free pane gives null, and the click commands then do
    // nothing.
    CVideoForm* target = m_workModel != 0 && m_workModel != -1 ? paneAt(0) : pane(m_selected);
    return target->isFree() ? nullptr : target;
}

void CMultiVideoForm::clickZoomIn() { if (CVideoForm* p = toolTarget()) p->clickZoomIn(); }
void CMultiVideoForm::clickZoomOut() { if (CVideoForm* p = toolTarget()) p->clickZoomOut(); }
void CMultiVideoForm::clickZoom100() { if (CVideoForm* p = toolTarget()) p->clickZoom100(); }
void CMultiVideoForm::clickZoomFit() { if (CVideoForm* p = toolTarget()) p->clickZoomFit(); }
void CMultiVideoForm::clickGotoCenter() { if (CVideoForm* p = toolTarget()) p->clickGotoCenter(); }
void CMultiVideoForm::clickReverseX() { if (CVideoForm* p = toolTarget()) p->clickReverseX(); }
void CMultiVideoForm::clickReverseY() { if (CVideoForm* p = toolTarget()) p->clickReverseY(); }
void CMultiVideoForm::clickLockMove() { if (CVideoForm* p = toolTarget()) p->clickLockMove(); }

void CMultiVideoForm::setChunkDataEnabled(bool on)
{
    // Remembered for panes made later, then passed to those that exist; the two switches below
    // work alike.
    m_chunkData = on;
    for (CVideoForm* pane : m_panes)
        if (pane)
            pane->setChunkDataEnabled(on);
}

void CMultiVideoForm::setCrosshairEnabled(bool on)
{
    m_crosshair = on;
    for (CVideoForm* pane : m_panes)
        if (pane)
            pane->setCrosshairEnabled(on);
}

void CMultiVideoForm::setTextEnabled(bool on)
{
    m_text = on;
    for (CVideoForm* pane : m_panes)
        if (pane)
            pane->setTextEnabled(on);
}

void CMultiVideoForm::retranslateUi()
{
    setWindowTitle(tr("Form"));
    for (CVideoForm* pane : m_panes)
        if (pane)
            pane->retranslateUi();
    // made() returns null for a hint not yet built, so a change of language doesn't create the
    // dialogs.
    if (ImageSaveInfoDlg* hint = m_saveHint.made())
        hint->retranslateUi();
    if (ErrHintDlg* hint = m_errHint.made())
        hint->retranslateUi();
}

void CMultiVideoForm::OnFormHighLighted(int id)
{
    // The check comes first because select would throw for an id outside the array.
    if (id >= 0 && id < 16)
        select(id);
}

void CMultiVideoForm::OnMaxMizeForm(int id)
{
    if (id < 0 || id > 15)
        return;
    widget->hide();
    if (m_maximized) {
        // The second call restores the grid whatever the id. The flag has to be still set here, or
        // setPaneLayout would return early on the unchanged count.
        setPaneLayout(m_paneCount, false);
        m_maximized = false;
    } else {
        maximizePane(id);
    }
    widget->show();
}

void CMultiVideoForm::OnSwapForm(int dragged, int target)
{
    if (dragged < 0 || dragged > 15 || target < 0 || target > 15)
        return;
    // The dragged pane becomes selected even when the swap is dropped below.
    select(dragged);
    CVideoForm* a = m_panes[size_t(dragged)];
    CVideoForm* b = m_panes[size_t(target)];
    if (!a || !b || a == b)
        return;  // a pane never shown is in no cell
    const int ia = gridLayoutMain->indexOf(a), ib = gridLayoutMain->indexOf(b);
    if (ia < 0 || ib < 0)
        return;
    int ra, ca, rsa, csa, rb, cb, rsb, csb;
    // Both cells are read before either pane is removed, since removal shifts the item indexes.
    gridLayoutMain->getItemPosition(ia, &ra, &ca, &rsa, &csa);
    gridLayoutMain->getItemPosition(ib, &rb, &cb, &rsb, &csb);
    gridLayoutMain->removeWidget(a);
    gridLayoutMain->removeWidget(b);
    gridLayoutMain->addWidget(b, ra, ca, rsb, csb);
    gridLayoutMain->addWidget(a, rb, cb, rsa, csa);
    const int columns = columnsPerRow();
    // In a 4-pane grid, dragging pane 0 from cell (0,0) onto pane 3 in cell (1,1) sets position 0
    // to 3 and position 1 * 2 + 1 = 3 to 0. Without this the next relayout would undo the swap.
    m_positions[size_t(ra * columns + ca)] = target;
    m_positions[size_t(rb * columns + cb)] = dragged;
}

QPoint CMultiVideoForm::hintPosition(const QSize& size) const
{
    // For a grid 726 wide and a hint 200 wide, x is 362 - 100 = 262. Global coordinates are needed
    // because the hints have no parent.
    return mapToGlobal(QPoint(rect().center().x() - size.width() / 2, 35));
}

void CMultiVideoForm::onShowImageSaveDlg(EN_IMAGE_MSG_MODE mode, QString folder)
{
    ImageSaveInfoDlg* hint = imageSaveHint();
    // One dialog serves all messages: an open one is closed, refilled, placed again and shown.
    if (hint->isShowing())
        hint->close();
    hint->setMsgMode(mode);
    hint->setSavePath(folder);
    hint->move(hintPosition(hint->size()));
    hint->show();
}

void CMultiVideoForm::onShowErrHintDlg(int level, QString text)
{
    ErrHintDlg* hint = errorHint();
    if (hint->isShowing())
        hint->close();
    hint->setMessage(level, text);
    hint->move(hintPosition(hint->size()));
    hint->show();
}

void CMultiVideoForm::onSelectDevice(CRvDevicePtr device)
{
    // Set before the signal, as a directly connected receiver may call selectDevice while the emit
    // is still running.
    if (!device)
        m_ignoreEmptySelection = true;
    emit select_device(device);
}

void CMultiVideoForm::onOpenUrl() { tavrin::clearStayOnTop(this); }

void CMultiVideoForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the save hint centred as the grid's width changes, without building it if it was never
    // shown.
    if (ImageSaveInfoDlg* hint = m_saveHint.made())
        hint->move(hintPosition(hint->size()));
}
