// Asks for the user name of a code region: at most 16 bytes as the camera stores it.
#pragma once

#include "UIComponent/Dialogs/FrameDialog.h"

class QLineEdit;
class QPushButton;

class SetRegionName : public CFrameDialog {
    Q_OBJECT
public:
    // `name` carries the initial name in and, after acceptance, the new name out.
    SetRegionName(const QString& title, QString* name, QWidget* parent = nullptr);
    ~SetRegionName() override;

    // Bytes "CodeRegionUserName" holds.
    static const int kMaxNameBytes = 16;

private slots:
    void on_pushButton_cancel_clicked();
    void on_pushButton_ok_clicked();

private:
    struct Form;
    Form* ui;
    QString* m_name;
};
