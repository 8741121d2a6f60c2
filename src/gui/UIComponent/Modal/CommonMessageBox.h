// Tavrin's message boxes: showMessageBox over CCommonMessageBox, and the larger
// OK/Cancel question box CMoreConfigMessageBox.
#pragma once

#include <QDialog>
#include <QString>

class CCommonTitleBar;
class QFrame;
class QLabel;
class QPushButton;
class QTextEdit;

namespace tavrin {
// Standard message-box button codes: the mask of visible buttons and the result.
enum MessageBoxButton : int {
    MsgOk = 0x400,
    MsgYes = 0x4000,
    MsgNo = 0x10000,
    MsgCancel = 0x400000,
};
// Icon kinds, stored as the property "icon" of the icon label.
enum MessageBoxIcon : int { MsgInformation = 1, MsgWarning = 2, MsgCritical = 3, MsgQuestion = 4 };

// The message text is rich text: camera, network or file-system text must pass
// through this before it becomes part of it. Escapes the HTML specials and turns
// line feeds into line breaks (keeping the line feed, which left-aligns the box).
QString escapeMessageText(const QString& plain);
} // namespace tavrin

// Shows `text` in a modal CCommonMessageBox; returns the code of the pressed button,
// or 0 when the box was closed without one. `owner`, when given, owns the box
// (tavrin::setModalOwner): a box shown on the window for a page or form that may go.
int showMessageBox(const QString& text, QWidget* parent = nullptr, int buttons = tavrin::MsgOk, int icon = 1,
                   const QString& detail = QString(), QObject* owner = nullptr);

class CCommonMessageBox : public QDialog {
    Q_OBJECT
public:
    explicit CCommonMessageBox(QWidget* parent = nullptr);
    ~CCommonMessageBox() override;

    void setText(const QString& text);
    void setButtons(int buttons);
    void setIcon(int icon);
    void setDetail(const QString& detail);
    int result() const { return m_result; }
    int exec() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_btnYes_clicked();
    void on_btnNo_clicked();

private:
    void fitDetail();

    struct Form;
    Form* ui;
    int m_result = 0;
};

class CMoreConfigMessageBox : public QDialog {
    Q_OBJECT
public:
    explicit CMoreConfigMessageBox(QWidget* parent = nullptr);
    ~CMoreConfigMessageBox() override;

    void setText(const QString& text);
    void setTitle(const QString& title);
    int result() const { return m_result; }
    int exec() override;

private slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

private:
    struct Form;
    Form* ui;
    int m_result = 0;
};
