// OCR switch and OCR model upload: the model is served to the camera over TFTP from
// a private staging folder, and the camera's load progress is polled.
#pragma once

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Dialogs/CommonDlg.h"

#include "Quernel/TftpServer.h"

#include <QTemporaryDir>
#include <QTimer>

#include <memory>

class COcrSetting : public CCommonDlg {
    Q_OBJECT
public:
    // `port`: the TFTP port the camera fetches from (69 on a real camera).
    explicit COcrSetting(QWidget* parent = nullptr, quint16 port = 69);
    ~COcrSetting() override;

    void setDevice(CRvDevicePtr device);
    void stopAndClose();
    void retranslateUi();

    void setPollInterval(int ms) { m_timer.setInterval(ms); }
    void setUploadTimeout(int ms) { m_uploadTimeoutMs = ms; }
    bool isUploading() const { return m_uploading; }
    bool serverOpen() const { return m_server && m_server->isOpen(); }
    // The files the server hands out: the model and its info file alone.
    QStringList servedFiles() const { return m_server ? m_server->allowedFiles() : QStringList(); }
    QString stagingFolder() const { return m_staging ? m_staging->path() + "/" : QString(); }

    static const quint64 kInfoPathAddress = 0x4E05DD54;
    static const quint64 kProgressAddress = 0x4E05DE54;
    static const int kInfoPathLength = 128;

signals:
    void processValue(int value);

public slots:
    void onbtnLocationClicked();
    void onbtnOcrUpgradeClicked();
    void onbtnCancleClicked();
    void onStatusUpdateTimer();
    void onClickCheckEnableOcr(bool checked);
    void setProcess(int value);

private:
    bool writeMemory(const QString& infoPath);
    void reset();
    void endUpload();
    // Icon kind of showMessageBox: information by default, critical for failures.
    void message(const QString& text, int icon = 1);

    struct Form;
    Form* ui;
    quint16 m_port;
    std::unique_ptr<tftp::Server> m_server;
    std::unique_ptr<QTemporaryDir> m_staging;
    QString m_previousServerDir;
    CRvDevicePtr m_device;
    QString m_interfaceAddress;
    QTimer m_timer;
    bool m_uploading = false;
    QString m_modelFolder;
    QString m_modelName;
    qint64 m_modelSize = 0;
    qint64 m_lastProgress = 0;
    qint64 m_uploadStartedMs = 0;
    int m_uploadTimeoutMs = 120000;
    const QString m_infoName = QStringLiteral("ocr_load.Info");
};
