// The title bar of a frameless window: title, drag to move, double click to
// maximise, and the minimise, maximise/restore and close buttons.
#pragma once

#include <QPoint>
#include <QWidget>

namespace Ui {
class ToolBar;
}

class ToolBar : public QWidget {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent);
    ~ToolBar() override;

    void setTitle(const QString& title);
    QString title() const;
    void retranslate();
    void setMinButtonVisible(bool visible);
    void setMaxButtonVisible(bool visible);
    bool isMaximizedByBar() const { return m_maximized; }

public slots:
    void on_closeBtn_clicked();
    void on_maxBtn_clicked();
    void on_minBtn_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;

private:
    Ui::ToolBar* ui;
    QWidget* m_window;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_maximized = false;
};
