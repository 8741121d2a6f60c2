// Status bar of a video pane: the mouse read-out of its display window.
#pragma once

#include "DispStatusInfo.h"

#include <QWidget>

class CMenuEx;
class QAction;
class QFrame;
class QLabel;
class QToolButton;

class CVideoStatusForm : public QWidget {
    Q_OBJECT
public:
    explicit CVideoStatusForm(QWidget* parent = nullptr);
    ~CVideoStatusForm() override;

    // Does not redraw by itself: the new state shows at the next updateReadout.
    void setInDisplay(bool on) { m_inDisplay = on; }
    bool inDisplay() const { return m_inDisplay; }
    void updateReadout(const SDispStatusInfoEx& info);
    void clearReadout();
    void setFrameVisible(bool on);
    void retranslate();

    QLabel* label(const char* objectName) const;
    CMenuEx* filterMenu() const { return m_filterMenu; }
    // Counts from 0 in menu order: position, gray, RGB, resolution, zoom; nullptr outside that
    // range.
    QAction* filterAction(int index) const;

signals:
    void showControlBar();
    void sinkControlBar();
    // Sent after the label's visibility has been switched, for each of the five entries.
    void actionTriggered();

public slots:
    void onActionCoordinateClicked(bool on);
    void onActionGrayClicked(bool on);
    void onActionRGBClicked(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void fitSizeAndZoom();

    // Meaningful only while m_hasReadout is true; clearReadout does not reset it.
    SDispStatusInfoEx m_lastReadout{};
    bool m_hasReadout = false;
    // Size and zoom texts outlive the update that built them, so a resize can fit them again
    // without a new status.
    QString m_sizeText;
    QString m_zoomText;
    QFrame* frame = nullptr;
    QFrame* frame_3 = nullptr;
    QFrame* frame_status = nullptr;
    QFrame* frame_2 = nullptr;
    QLabel* label_coordinate = nullptr;
    QLabel* label_Gray = nullptr;
    QLabel* label_RGB = nullptr;
    QLabel* label_ResolutionAndScale = nullptr;
    QToolButton* Btn_Filter = nullptr;

    // Owned by this form and deleted in its destructor, so users of filterMenu must not delete it.
    CMenuEx* m_filterMenu = nullptr;
    QAction* m_actionCoordinate = nullptr;
    QAction* m_actionGray = nullptr;
    QAction* m_actionRGB = nullptr;
    QAction* m_actionResolution = nullptr;
    QAction* m_actionZoom = nullptr;
    // While false, position and colours show as dashes.
    bool m_inDisplay = false;
};
