// The PC's TFTP server and the PC image input of the current camera: switches the
// camera's image source, keeps its image URL pointing at the PC and feeds chosen
// pictures through the image input worker.
#pragma once

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "UIComponent/Services/LoadImageThread.h"

#include "Quernel/TftpServer.h"

#include <QDialog>
#include <QHostAddress>
#include <QPoint>
#include <QStringList>

class TFTPDialog : public QDialog, public CObserver {
    Q_OBJECT
public:
    // `serverAddress` Any: the server binds the PC address facing the current reader.
    explicit TFTPDialog(QWidget* parent = nullptr, const QHostAddress& serverAddress = QHostAddress::Any,
                        quint16 serverPort = 69);
    ~TFTPDialog() override;

    void setDevice(const CRvDevicePtr& device);
    CRvDevicePtr device() const { return m_device; }
    void retranslateUi();

    // Runs on the notifying thread: forwards only.
    void update(CRvMessagePtr message) override;

    tftp::Server& server() { return m_server; }
    LoadImageThread& worker() { return m_worker; }

signals:
    void update_receive(CRvMessagePtr message);

private slots:
    void onClickSelectImage(bool checked);
    void onClickServerCheckEnableTftpServer(bool checked);
    void onClickCheckEnable(bool checked);
    void onUpdateImageNameAndLoad(QString loadString);
    void onLog(QString text);
    void onPictureNotFed(QString file, QString reason);
    void btnCloseClicked(bool checked);
    void onImageURLEditFinished();
    void OnUpdateReceive(CRvMessagePtr message);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool connected() const;
    // Icon kind of showMessageBox: information by default, critical for failures.
    void message(const QString& text, int icon = 1);
    void stopWorker();
    void refreshFromCamera();
    void refreshParam(const QString& name);
    void refreshImageUrl();
    void refreshImageName();
    bool isImageSourcePCClient();
    bool setImageSourceFailed(bool pcClient);
    bool setImageUrlFailed(const QString& url);
    void clearImageInputs();
    void enableImageInputs();
    void infoToLogFile(const QString& name);
    void closeServer();
    // The server closed and the reader, when on PC images, back on its own.
    void endImageInput();
    void failure(const QString& text, const QString& reason);

    tavrin::WindowDrag m_drag;
    struct Form;
    Form* ui;
    tftp::Server m_server;
    const QHostAddress m_bindAddress; // Any: the PC address facing the reader
    QString m_lastImageUrl;
    LoadImageThread m_worker;
    CRvDevicePtr m_device;
    const QStringList m_watched;
    bool m_shown = false;
};
