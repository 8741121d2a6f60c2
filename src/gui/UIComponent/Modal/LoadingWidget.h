// Busy dialog behind which one long piece of GUI work runs on a thread-pool thread.
#pragma once

#include "UIComponent/Modal/ModalSeam.h"

#include <QDialog>
#include <QFuture>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <type_traits>

class CCommonTitleBar;
class QLabel;
class QMovie;

class LoadingWidget : public QDialog {
    Q_OBJECT
public:
    explicit LoadingWidget(QWidget* parent = nullptr);
    ~LoadingWidget() override;

    void setTitle(const QString& title);
    void setText(const QString& text);
    QString title() const;
    QString text() const;

    // Runs work() on the global thread pool and returns once it has finished, so
    // the caller reads what the work captured as if it had run in place. Call it
    // on the GUI thread. While it waits the busy dialog shows (application-modal),
    // and the GUI thread delivers its posted events every 10 ms: queued slots of
    // every object (device messages, queued results of other threads) run during
    // the wait. The work must not touch widgets and reports through its captures.
    // The dialog ignores Escape and close requests: only the end of the work ends it.
    // When the program quits meanwhile (tavrin::requestQuit) the work is cancelled: a
    // work that takes a `const std::atomic<bool>&` finds it set and ends early (what
    // it leaves is its own to make whole); the dialog closes at once.
    // The wait counts as a modal loop on `parent` (tavrin::ModalScope): a parent retired
    // meanwhile stays until the work has ended; the caller checks it with a LiveCheck.
    template <typename Work>
    static void runTask(QWidget* parent, const QString& title, const QString& text, Work work)
    {
        LoadingWidget dialog(parent);
        dialog.setTitle(title);
        dialog.setText(text);
        const tavrin::ModalScope scope(&dialog);
        LoadingWidget* const target = &dialog;
        std::atomic<bool> cancelled{false};
        dialog.m_cancel = &cancelled;
        QFuture<void> future = QtConcurrent::run(QThreadPool::globalInstance(), [target, &work, &cancelled]() {
            target->postShow();
            if constexpr (std::is_invocable_v<Work&, const std::atomic<bool>&>)
                work(static_cast<const std::atomic<bool>&>(cancelled));
            else
                work();
            target->postFinish();
        });
        while (future.isRunning()) {
            deliverPostedEvents();
            if (quitting())
                cancelled.store(true);
            QThread::msleep(10);
        }
        // Orders the work's writes before the caller's reads.
        future.waitForFinished();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public slots:
    void reject() override;

private:
    // Thread-safe: post the modal run and its end to the dialog's thread.
    void postShow();
    void postFinish();
    void runModal();
    void finish();
    static void deliverPostedEvents();
    static bool quitting();

    CCommonTitleBar* m_titleBar;
    QLabel* m_picture;
    QLabel* m_label;
    QMovie* m_movie;
    bool m_finishing = false;
    bool m_finished = false;
    std::atomic<bool>* m_cancel = nullptr;
};
