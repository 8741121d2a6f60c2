// Tavrin's top-level window: a frameless frame with its title bar. This is the
// start-up shell (device panel, video area, status line): it lists the readers
// the device manager discovers, opens and closes one on a double click and shows
// its live frames with the decoded codes outlined. The full window with its
// menus, settings pages and video forms replaces the body.
#pragma once

#include "LogicProcessor/RvMessageFwd.h"

#include <QFrame>
#include <QMap>
#include <QString>

#include <memory>

class CommonTitleBar;
class CQtDisplayWndEx;
class QGridLayout;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class MainWindow : public QFrame {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    CommonTitleBar* titleBar() const { return m_titleBar; }

    // Looking inside (tests).
    QTreeWidget* deviceTree() const { return m_deviceTree; }
    // The item of the reader with camera key `key`, or null.
    QTreeWidgetItem* deviceItem(const QString& key) const;
    // The display window of the open reader with camera key `key`, or null.
    CQtDisplayWndEx* displayOf(const QString& key) const;
    QString statusText() const;

    // Columns of the device list.
    enum { ColumnName = 0, ColumnState = 1 };
    // Item data role holding the camera key.
    static constexpr int KeyRole = Qt::UserRole + 1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class DeviceObserver;
    struct OpenDevice {
        CRvDevicePtr device;
        QWidget* pane = nullptr;
        CQtDisplayWndEx* display = nullptr;
    };

    // Device messages, on the GUI thread.
    void onDeviceMessage(const CRvMessagePtr& message);
    void refreshDeviceList();
    void onDeviceDoubleClicked(QTreeWidgetItem* item, int column);
    void onCloseAllFinished(int tag);

    void setDeviceState(const QString& key, const QString& state);
    void showVideo(const CRvDevicePtr& device);
    void dropVideo(const CRvDevicePtr& device);
    void layoutVideo();
    void setStatus(const QString& text);

    static QString deviceTitle(const CRvDevicePtr& device);

    CommonTitleBar* m_titleBar = nullptr;
    QLabel* m_statusText = nullptr;
    QTreeWidget* m_deviceTree = nullptr;
    QTreeWidgetItem* m_gigeGroup = nullptr;
    QTreeWidgetItem* m_usbGroup = nullptr;
    QWidget* m_videoPane = nullptr;
    QGridLayout* m_videoGrid = nullptr;
    QLabel* m_noVideo = nullptr;
    QMap<QString, OpenDevice> m_open;
    std::unique_ptr<DeviceObserver> m_observer;
    // Closing: the disconnect-all run has been asked for; it has ended.
    bool m_closeRequested = false;
    bool m_devicesClosed = false;
};
