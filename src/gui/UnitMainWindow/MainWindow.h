// Tavrin's top-level window: a frameless frame with its title bar. This is the
// start-up shell (device panel, video area, status line); the full window with
// its menus, settings pages and live video replaces the body.
#pragma once

#include <QFrame>

class CommonTitleBar;
class QLabel;

class MainWindow : public QFrame {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    CommonTitleBar* titleBar() const { return m_titleBar; }

private:
    CommonTitleBar* m_titleBar = nullptr;
    QLabel* m_statusText = nullptr;
};
