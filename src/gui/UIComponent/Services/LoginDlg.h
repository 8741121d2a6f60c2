// Interface lock: a modal frameless dialog left only by typing the control password.
#pragma once

#include "UIComponent/Dialogs/CommonDlg.h"

class CConfiguration;

class CLoginDlg : public CCommonDlg {
    Q_OBJECT
public:
    // config: where the lock flag and the control password live (the program's when null).
    explicit CLoginDlg(QWidget* parent = nullptr, CConfiguration* config = nullptr);
    ~CLoginDlg() override;

    void retranslateUi();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_btnOk_clicked();

private:
    struct Form;
    Form* ui;
    CConfiguration* m_config;
};
