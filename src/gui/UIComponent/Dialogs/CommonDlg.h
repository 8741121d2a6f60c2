// Frameless dialog base, moved by the CCommonTitleBar of its form, with an
// optional border resize.
#pragma once

#include "UIComponent/Dialogs/FramelessGeometry.h"

#include <QDialog>

class CCommonDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCommonDlg(QWidget* parent = nullptr, bool resizable = false, bool windowModal = false);

    bool isResizable() const { return m_resizable; }
    tavrin::HoverRegion hoverRegion() const { return m_region; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_resizable;
    bool m_pressed = false;
    tavrin::HoverRegion m_region = tavrin::HoverRegion::Inside;
};
