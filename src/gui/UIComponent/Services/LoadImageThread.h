// Worker of the PC image input: for each chosen file prepares the raw grey image,
// has it named to the camera and drives "ZldEventLoadImage" until a frame came back.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class LoadImageThread : public QThread {
    Q_OBJECT
public:
    explicit LoadImageThread(QObject* parent = nullptr);
    ~LoadImageThread() override;

    // Set by the dialog while the worker is not running.
    QString folder;       // with a trailing "/"
    QStringList files;    // full paths
    int waitCount = 3;    // notifications per file at most
    QString cameraKey;    // answers of other cameras are not taken
    std::atomic<bool> stopFlag{false};

    // Called by the receiver of updateImageNameAndLoad once "ImageName" was written
    // (written = false: the write failed, the run stops before "start").
    void acknowledgeImageName(bool written);
    // Longest wait for that acknowledgement; without one the file goes on.
    void setAcknowledgeTimeout(int ms) { m_ackTimeoutMs = ms; }

    static const char* eventName() { return "ZldEventLoadImage"; }

signals:
    void updateImageNameAndLoad(QString loadString);
    void showLog(QString text);

protected:
    void run() override;

private:
    bool stopRequested() const { return isInterruptionRequested() || stopFlag.load(); }
    void waitForAcknowledge(quint64 expected);

    QMutex m_ackLock;
    QWaitCondition m_ackCond;
    quint64 m_sent = 0;   // load strings emitted in this run
    quint64 m_acked = 0;  // acknowledgements received
    int m_ackTimeoutMs = 3000;
};
