// Short texts over or in place of the live image: the image-saving pop-up with
// its "View" link, the error pop-up, and the pane's background panel.
#pragma once

#include <QDialog>
#include <QMetaType>
#include <QTimer>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

// Message kind of the image-saving pop-up.
enum EN_IMAGE_MSG_MODE { EN_SNAPSHOT_FINISHED = 0, EN_IMAGE_SAVING_START = 1, EN_IMAGE_SAVING_FINISHED = 2 };
Q_DECLARE_METATYPE(EN_IMAGE_MSG_MODE)

// Frameless, translucent pop-up that tells for three seconds that images were saved.
class ImageSaveInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit ImageSaveInfoDlg(QWidget* parent = nullptr);

    void setMsgMode(EN_IMAGE_MSG_MODE mode);
    // Restarts the display time and stores the folder that "View" opens.
    bool setSavePath(const QString& folder);
    bool isShowing() const { return m_shown; }
    void retranslateUi();

    // Display time (3000 ms unless changed).
    void setHideInterval(int ms) { m_timer.setInterval(ms); }
    QTimer& hideTimer() { return m_timer; }
    QString savePath() const { return m_folder; }
    QLabel* textLabel() const { return label_text; }
    QToolButton* viewButton() const { return btnView; }

signals:
    void openUrl();

public slots:
    void onTimer();
    void on_btnView_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QFrame* frame_bk = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label_logo = nullptr;
    QLabel* label_text = nullptr;
    QToolButton* btnView = nullptr;

    QTimer m_timer;
    QString m_folder;
    int m_mode = 0;
    bool m_shown = false;
};

// The same kind of pop-up with one line of text, for refused parameter writes.
class ErrHintDlg : public QDialog {
    Q_OBJECT
public:
    explicit ErrHintDlg(QWidget* parent = nullptr);

    void setMessage(int level, const QString& text);
    void retranslateUi();
    bool isShowing() const { return m_shown; }

    void setHideInterval(int ms) { m_timer.setInterval(ms); }
    QTimer& hideTimer() { return m_timer; }
    QLabel* textLabel() const { return label_text; }

public slots:
    void onTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QFrame* frame_bk = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label_logo = nullptr;
    QLabel* label_text = nullptr;

    QTimer m_timer;
    bool m_shown = false;
};

// Panel shown in place of the display window: one centred error line, or nothing.
class CVideoBackgroundForm : public QWidget {
    Q_OBJECT
public:
    explicit CVideoBackgroundForm(QWidget* parent = nullptr);

    // 1 driver missing, 2 stream channel error, 3 unsupported image format,
    // 4 acquisition modes unreadable, kStreamRefused (with the reason); any other
    // kind clears the line.
    void setErrorType(int kind, const QString& reason = QString());
    int errorType() const { return m_kind; }
    static constexpr int kStreamRefused = 16;
    void retranslateUi();

    QLabel* errorLabel() const { return label_ErrMsg; }
    QFrame* backgroundFrame() const { return frame_BK; }

private:
    QHBoxLayout* horizontalLayout = nullptr;
    QFrame* frame_BK = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label_ErrMsg = nullptr;
    int m_kind = 0;
    QString m_reason;
};
