// Modal busy dialog with an animated picture and a message.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>

class QLabel;
class QMovie;

namespace tavrin {
// Position of a dialog of `size` centred over `parent`, kept inside the right and
// bottom edges of `available` and never at negative coordinates.
QPoint waitDialogPosition(const QRect& available, const QRect& parent, const QSize& size);

// Path of the animated busy picture below the program folder.
QString busyAnimationPath();
} // namespace tavrin

class CWaitDialog : public QDialog {
    Q_OBJECT
public:
    explicit CWaitDialog(QWidget* parent = nullptr);
    ~CWaitDialog() override;

    void setTitle(const QString& title);
    int showWithText(const QString& text);

    QMovie* movie() const { return m_movie; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Form;
    Form* ui;
    QMovie* m_movie = nullptr;
    bool m_pressed = false;
    QPoint m_pressPos;
};
