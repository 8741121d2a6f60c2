// Title bars of the frameless dialogs: CCommonTitleBar (embedded in dialog forms,
// acts on its top-level window) and CommonTitleBar (with a logo, acts on its parent).
#pragma once

#include "UIComponent/Dialogs/FramelessGeometry.h"

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QLabel;
class QToolButton;
class QHBoxLayout;

// Shared behaviour of both bars; not used on its own.
class CTitleBarBase : public QWidget {
    Q_OBJECT
public:
    void setTitle(const QString& title);
    void setTitleCentered(const QString& title);
    void setMinButtonVisible(bool visible);
    void setMaxButtonVisible(bool visible);
    void setCloseButtonVisible(bool visible);
    void setMaximizeEnabled(bool enabled);

    bool isMaximizeEnabled() const { return m_maximizeEnabled; }
    bool isMaximized() const { return m_maximized; }
    tavrin::HoverRegion hoverRegion() const { return m_region; }

public slots:
    void showSmall();
    void showMaxRestore();

protected:
    CTitleBarBase(QWidget* parent, bool withLogo, int borderBand);

    // The window the bar moves, maximises and closes.
    virtual QWidget* targetWindow() const = 0;
    // Whether showSmall() minimises while maximising is off.
    virtual bool minimizeWithoutMaximize() const = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    QWidget* m_inner = nullptr;
    QHBoxLayout* m_outerLayout = nullptr;
    QHBoxLayout* m_innerLayout = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_btnMin = nullptr;
    QToolButton* m_btnMax = nullptr;
    QToolButton* m_btnClose = nullptr;

private:
    void updateMaxButton();

    int m_band;
    bool m_pressed = false;
    QPoint m_pressPos;
    tavrin::HoverRegion m_region = tavrin::HoverRegion::Inside;
    bool m_maximizeEnabled = false;
    bool m_maximized = false;
    QRect m_savedGeometry;
    QPixmap m_maxPixmap;
    QPixmap m_restorePixmap;
};

class CCommonTitleBar : public CTitleBarBase {
    Q_OBJECT
public:
    explicit CCommonTitleBar(QWidget* parent = nullptr);

protected:
    QWidget* targetWindow() const override;
    bool minimizeWithoutMaximize() const override { return false; }
};

class CommonTitleBar : public CTitleBarBase {
    Q_OBJECT
public:
    explicit CommonTitleBar(QWidget* parent = nullptr);

protected:
    QWidget* targetWindow() const override;
    bool minimizeWithoutMaximize() const override { return true; }
};
