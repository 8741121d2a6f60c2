// Frameless dialog made of a CommonTitleBar above one content widget.
#pragma once

#include <QDialog>
#include <QPointer>

class CommonTitleBar;
class QVBoxLayout;

class CFrameDialog : public QDialog {
    Q_OBJECT
public:
    explicit CFrameDialog(QWidget* parent = nullptr);
    CFrameDialog(const QString& title, QWidget* parent = nullptr);
    ~CFrameDialog() override;

    // Takes ownership by reparenting the page; the previous page is deleted, and null just empties
    // the dialog.
    void setContentWidget(QWidget* widget);
    QWidget* contentWidget() const { return m_content; }
    void setTitle(const QString& title);
    CommonTitleBar* titleBar() const { return m_titleBar; }

    // Also shows or hides the minimise and maximise buttons and switches maximising on or off.
    void setResizable(bool resizable);
    bool isResizable() const { return m_resizable; }

protected:
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void init();

    QVBoxLayout* m_layout = nullptr;
    CommonTitleBar* m_titleBar = nullptr;
    // Turns null if the page is deleted elsewhere, so replacing it never touches a dead widget.
    QPointer<QWidget> m_content;
    bool m_resizable = false;
};
