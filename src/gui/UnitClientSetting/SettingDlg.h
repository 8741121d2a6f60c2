// Image-saving policy dialog: which live frames the image savers keep, where and
// under which names. It edits the configuration only; it saves no image itself.
#pragma once

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Dialogs/CommonDlg.h"

#include <QList>
#include <QMetaObject>

class CConfiguration;

class CSettingDlg : public CCommonDlg {
    Q_OBJECT
public:
    // config: the policy's home (the program's configuration when null).
    explicit CSettingDlg(QWidget* parent = nullptr, CConfiguration* config = nullptr);
    ~CSettingDlg() override;

    void setDevice(const CRvDevicePtr& device);
    CRvDevicePtr device() const { return m_device; }
    void retranslateUi();

    // Whether prefix may start image file names: no path or wildcard character
    // (\ / : * ? " < > |) and no control character; empty is allowed.
    static bool isValidPrefix(const QString& prefix);

signals:
    void signalSaveConfigChanged();

public slots:
    void init();
    void saveConfig();
    void restoreConfig();
    void onSaveLocationChanged();

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();
    void on_btnLocation_clicked();
    void onCheckBoxAllStateChanged(int state);
    void onCheckBoxPassStateChanged(int state);
    void onCheckBoxFailStateChanged(int state);
    void onCheckBoxPartialStateChanged(int state);
    void onCheckBoxTimeStateChanged(int state);
    void onCheckBoxGradeChanged(int state);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void connectBoxes();
    void disconnectBoxes();
    // "All" checked exactly when the four result and time boxes are.
    void applyAllRule();

    struct Form;
    Form* ui;
    CConfiguration* m_config;
    CRvDevicePtr m_device;
    QList<QMetaObject::Connection> m_boxConnections;
};
