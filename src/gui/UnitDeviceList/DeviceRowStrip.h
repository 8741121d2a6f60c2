// The action strip of the device list: the buttons form in column 2 of the row under the
// mouse, which layout a row's state calls for, and the rows the mouse last entered.
#pragma once

#include <functional>

class CDiscoveryButtonsForm;
class QTreeWidget;
class QTreeWidgetItem;

class CDeviceRowStrip {
public:
    // What the strip's layout depends on.
    struct SRowState {
        int itemType = 0;         // 1001 GigE .. 1004 PCIe
        bool validIp = true;      // GigE: the address fits the interface
        bool usbReady = true;     // USB3: driver installed and on a USB3 port
        bool known = false;       // the device manager knows the camera
        bool connected = false;
        bool busy = false;        // connecting or closing
        int accessPermission = 0; // 2: another host controls it
    };
    // The layout number of CDiscoveryButtonsForm and whether its buttons are enabled.
    struct SChoice {
        int layout;
        bool enabled;
    };
    static SChoice choose(const SRowState& state);

    explicit CDeviceRowStrip(QTreeWidget* tree) : m_tree(tree) {}

    QTreeWidgetItem* row() const { return m_row; }
    QTreeWidgetItem* hovered() const { return m_hovered; }
    void setHovered(QTreeWidgetItem* item) { m_hovered = item; }

    // A new strip on the row, its layout applied by `apply`; column 2 as wide as the strip.
    void show(QTreeWidgetItem* item, const std::function<void(CDiscoveryButtonsForm*)>& apply);
    // The row carries the strip from now on.
    void setRow(QTreeWidgetItem* item) { m_row = item; }
    void remove(QTreeWidgetItem* item);
    void removeAllBut(QTreeWidgetItem* keep);
    // No strip anywhere, two columns.
    void drop();
    void disable(QTreeWidgetItem* item);
    // A row about to be deleted.
    void forget(QTreeWidgetItem* item);

private:
    QTreeWidget* m_tree;
    QTreeWidgetItem* m_row = nullptr;
    QTreeWidgetItem* m_hovered = nullptr;
};
