// The action strip of the device list: the buttons form in column 2 of the row under the
// mouse, which layout a row's state calls for, and the rows the mouse last entered.
#pragma once

#include <functional>

class CDiscoveryButtonsForm;
class QRect;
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

    explicit CDeviceRowStrip(QTreeWidget* tree);

    // The name column spans the rows whether a strip shows or not, so every name has the
    // whole width and none moves when the pointer arrives. The strip stands over the right
    // end of its own row only: column 2 is a one-pixel anchor whose item widget is placed
    // there (the tree's column-2 delegate), and that row's name is fitted into what the
    // strip leaves (coveredWidth). A list too narrow for both keeps the room an address
    // needs and gives the strip what is left. Run on every change of the tree's width or
    // of column 0.
    void layoutColumns();
    // The width of the strip over its row's end.
    int reserve() const;
    // Where the strip of a row stands, given the row's column-2 cell.
    QRect stripRect(const QRect& anchorCell) const;
    // How much of a name cell (viewport coordinates) the strip stands over, at its right
    // end: 0 but on the strip row.
    int coveredWidth(const QRect& cell) const;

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
    int stripWidth() const;
    // The strip row's strip to where it stands now.
    void placeStrip();

    QTreeWidget* m_tree;
    mutable int m_stripWidth = -1;
    int m_nameMinimum = 28;
    QTreeWidgetItem* m_row = nullptr;
    QTreeWidgetItem* m_hovered = nullptr;
};
