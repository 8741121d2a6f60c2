// Configuration lock password: switch the lock off (mode 0), unlock (1), set the
// first password (2) or change it (3). One instance serves one exec.
#pragma once

#include <QDialog>

class CConfiguration;

class CConfigLockDlg : public QDialog {
    Q_OBJECT
public:
    enum Mode { CloseLock = 0, Unlock = 1, SetPassword = 2, ModifyPassword = 3 };

    // config: where the lock flag and passwords live (the program's when null).
    explicit CConfigLockDlg(QWidget* parent = nullptr, CConfiguration* config = nullptr);
    ~CConfigLockDlg() override;

    void setDialogMode(int mode);
    int dialogMode() const { return m_mode; }
    QString titleText() const;

    // The password rules of new passwords: at least 8 characters, and three of
    // upper-case letters, lower-case letters, digits and the symbols #$%&*_@.
    static bool isLongEnough(const QString& password);
    static bool hasThreeClasses(const QString& password);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void onPasswordHideClicked();

private:
    void refuse(const QString& message);
    void storeNewPassword(const QString& password);

    struct Form;
    Form* ui;
    CConfiguration* m_config;
    int m_mode = 0;
};
