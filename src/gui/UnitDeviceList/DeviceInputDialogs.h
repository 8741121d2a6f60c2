// Two small input dialogs of the device list: a camera's new user ID, and the
// address of a camera that broadcast discovery cannot reach.
#pragma once

#include <QDialog>

class CCommonTitleBar;
class CommonTitleBar;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class CSetDevUserIDDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSetDevUserIDDlg(QWidget* parent = nullptr);

    // maxLength: the camera's maximum string length of the feature (terminator included).
    void setUserId(const QString& text, int maxLength);
    QString userId() const;
    QLineEdit* lineEdit() const { return m_lineEdit; }
    CCommonTitleBar* titleBar() const { return m_titleBar; }

public slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

private:
    CCommonTitleBar* m_titleBar = nullptr;
    QLineEdit* m_lineEdit = nullptr;
};

class CUnicastDlg : public QDialog {
    Q_OBJECT
public:
    explicit CUnicastDlg(QWidget* parent = nullptr);

    void setIp(const QString& ip);
    QString ip() const;
    QLineEdit* ipEdit() const { return m_txtDevIP; }
    CommonTitleBar* titleBar() const { return m_titleBar; }

public slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();
    void on_txtDevIP_textEdited(const QString& text);

private:
    CommonTitleBar* m_titleBar = nullptr;
    QLineEdit* m_txtDevIP = nullptr;
};
