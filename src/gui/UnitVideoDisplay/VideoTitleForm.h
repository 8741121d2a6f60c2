// Title bar of a video pane: camera name, stream counters and rates, recording
// indicator, maximise/restore button; dragging it moves the pane onto another.
#pragma once

#include <QMovie>
#include <QPoint>
#include <QList>
#include <QStringList>
#include <QWidget>

class QDrag;
class QFrame;
class QHBoxLayout;
class QLabel;
class QToolButton;

class CVideoTitleForm : public QWidget {
    Q_OBJECT
public:
    explicit CVideoTitleForm(QWidget* parent = nullptr);

    void setDeviceName(const QString& name);
    // Received count, receive rate, bandwidth and display rate; other lengths are ignored.
    void setStatistics(const QStringList& texts);
    void setFormId(int id) { m_formId = id; }
    int formId() const { return m_formId; }
    void setPaneCount(int count);
    void setGridPaneCount(int count);
    void setMaximized(bool on);
    void setRecording(bool on);
    void setFrameVisible(bool on);
    void retranslate();

    int paneCount() const { return m_paneCount; }
    bool isMaximized() const { return m_maximized; }
    QLabel* label(const char* objectName) const;
    QToolButton* maximizeButton() const { return toolButton_MaximizeRestore; }
    QMovie& recordingMovie() { return m_movie; }

signals:
    void signalMaximizeRestoreClicked(bool maximize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Runs the drag of the pane; tests replace it.
    virtual void execDrag(QDrag* drag);

private:
    void applyVisibility();
    void fitTexts();

    QHBoxLayout* horizontalLayout_4 = nullptr;
    QFrame* frame = nullptr;
    QFrame* frame_3 = nullptr;
    QFrame* frame_2 = nullptr;
    QLabel* label_DeviceName = nullptr;
    QLabel* lbRecv = nullptr;
    QLabel* lbRecvTotalCnt = nullptr;
    QLabel* lbRecvFPS = nullptr;
    QLabel* lbRecvBand = nullptr;
    QLabel* lbDisp = nullptr;
    QLabel* lbDispFPS = nullptr;
    QLabel* label_SaveImages = nullptr;
    QToolButton* toolButton_MaximizeRestore = nullptr;

    QString m_fullName;
    QList<QLabel*> m_wanted; // the rates the pane count shows, when they fit
    QPoint m_pressPos;
    int m_formId = -1;
    QMovie m_movie;
    int m_paneCount = 0;
    bool m_maximized = false;
};
