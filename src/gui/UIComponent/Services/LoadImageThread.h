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

    // The end text of a run that fed fewer pictures than chosen: how many were fed and
    // not, then each picture not fed with its reason (at most maxReasonLines of them).
    static QString endText(int chosen, const QStringList& notFed);
    static const int maxReasonLines = 4;
    // "<file name>: <reason>", or the reason alone when it names the file.
    static QString reasonLine(const QString& file, const QString& reason);

signals:
    void updateImageNameAndLoad(QString loadString);
    void showLog(QString text);
    // A chosen picture the reader was not fed (or gave no picture back for), with why.
    void pictureNotFed(QString file, QString reason);

protected:
    void run() override;

private:
    bool stopRequested() const { return isInterruptionRequested() || stopFlag.load(); }
    void notFed(const QString& file, const QString& reason);
    void waitForAcknowledge(quint64 expected);

    QMutex m_ackLock;
    QWaitCondition m_ackCond;
    quint64 m_sent = 0;   // load strings emitted in this run
    quint64 m_acked = 0;  // acknowledgements received
    int m_ackTimeoutMs = 3000;
    QStringList m_notFed;    // reason lines of this run
    QStringList m_readNotes; // pictures fed whose read the reader cut short
};
