// User-set group dialog: one tile per user set with its own load and save, and the
// choice of the start-up user set.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

class CCommonTitleBar;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

class CUserCfgSession : public QWidget {
    Q_OBJECT
public:
    explicit CUserCfgSession(QWidget* parent = nullptr);
    ~CUserCfgSession() override;

    void setUserSet(const QString& symbol) { userSet = symbol; }
    QString userSetSymbol() const { return userSet; }
    void setDevice(CRvDevicePtr device);

public slots:
    void on_btnLoad_clicked();
    void on_btnSave_clicked();

private:
    void updateName();
    // Asks, then selects the tile's user set and runs `command`; stops at a refused step.
    void selectAndRun(const QString& title, const QString& text, const char* command);

    QLabel* labCfgIndex;
    CRvDevicePtr device;
    QString userSet;
};

class CMoreConfig : public QDialog {
    Q_OBJECT
public:
    explicit CMoreConfig(QWidget* parent = nullptr);
    ~CMoreConfig() override;

    void setDevice(CRvDevicePtr device);
    int exec() override;
    QStringList userSetList() const { return userSets; }

public slots:
    void on_btnOK_clicked();

private:
    void initUserSets();

    CCommonTitleBar* titleBar;
    QComboBox* cmbCfgIndex;
    QPushButton* btnOK;
    QWidget* widgetUserConfigs;
    CRvDevicePtr device;
    QStringList userSets;
};

// Shows "Set parameter failed!" for a user-set sequence that stopped at a refused step.
void showUserSetStepFailed(QWidget* parent);
