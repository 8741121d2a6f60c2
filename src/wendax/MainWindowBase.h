// A main window without a system frame that can be resized by its borders and corners.
#pragma once

#include <QMainWindow>

class MainWindowBase : public QMainWindow {
public:
    enum Region { Top = 0, Bottom, Left, Right, TopLeft, BottomLeft, BottomRight, TopRight, None };
    // Width of the border band, counted inward from the outermost pixel (both ends included).
    static constexpr int BorderBand = 2;

    explicit MainWindowBase(QWidget* parent = nullptr);

    // Finds the region under the global position, stores it and sets its cursor.
    Region hitTest(const QPoint& globalPos);
    Region region() const { return m_region; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Region m_region = None;
};
