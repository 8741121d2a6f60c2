// Exports the current camera's configuration as code pictures into a folder,
// behind the busy dialog, and reports the adapter's result text.
#pragma once

#include "LogicProcessor/Images/ExportParamToPicAdapter.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Dialogs/FormHelpers.h"

#include <QDialog>

class CConfiguration;

class ExportParamToPicDialog : public QDialog, public IExportResultReceiver {
    Q_OBJECT
public:
    // config: where the code type and folder are kept (the program's when null).
    explicit ExportParamToPicDialog(QWidget* parent = nullptr, CConfiguration* config = nullptr);
    ~ExportParamToPicDialog() override;

    void setDevice(const CRvDevicePtr& device);
    void retranslateUi();
    void loadSettings();
    void saveSettings();

    CExportParamToPicAdapter* adapter() const { return m_adapter; }
    int lastResultCode() const { return m_resultCode; }
    QString lastResultMessage() const { return m_resultMessage; }

    // Called by the adapter on the exporting thread; stores the result only.
    void onExportResult(int code, QString message) override;

signals:
    void signalSaveConfigChanged();

public slots:
    void onRestoreCfg();

private slots:
    void on_btn_Close_clicked();
    void on_btnCancel_clicked();
    void on_btnLocation_clicked();
    void on_btnOk_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Form;
    Form* ui;
    CConfiguration* m_config;
    CRvDevicePtr m_device;
    CExportParamToPicAdapter* m_adapter;
    int m_resultCode = 0;
    QString m_resultMessage;
    tavrin::WindowDrag m_drag;
};
