// About box: program version with its build date and the copyright notice.
#pragma once

#include "UIComponent/Dialogs/CommonDlg.h"

class CCommonTitleBar;
class QLabel;
class QPushButton;

class CHelpDlg : public CCommonDlg {
    Q_OBJECT
public:
    explicit CHelpDlg(QWidget* parent = nullptr);
    ~CHelpDlg() override;

    void retranslateUi();
    QString versionText() const;

    // Build date of the program as "Oct 30 2024".
    static QString buildDate();
    // Logs the version line the box shows (once at start; the box is made on first use).
    static void logVersion();

private slots:
    void on_btnOk_clicked();

private:
    static QString versionLine();
    void init();

    struct Form;
    Form* ui;
    QString m_version;
    QString m_notice;
};
