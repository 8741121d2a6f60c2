// Runs one automatic camera command ("AutoTune", "CodeTrain", "AutoFocus", ...): executes
// it, polls its completion register on a worker thread, shows the outcome and the training
// result, and on cameras that switch configurations offers to store the trained settings.
// A tuning that changes the reader's codes per frame gives them back when it ends.
#pragma once

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Dialogs/CommonDlg.h"

#include "Ostrakam/Ostrakam.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

class CTrainingStartPrompt : public CCommonDlg {
    Q_OBJECT
public:
    explicit CTrainingStartPrompt(QWidget* parent = nullptr, bool windowModal = false);
    ~CTrainingStartPrompt() override;

    void startCommand(CRvDevicePtr device, QString command);
    void retranslateUi();

    void currentIndexChanged(const QString& text);
    // Result text of the training result register; empty (value untouched) when unreadable.
    QString getResult(uint32_t& value);
    // One read of the command's completion register; 0 or the device-layer error code.
    int getCompleteFlag(uint32_t& value);
    void stopPolling();
    void updateJoinInfo();
    void loadMainSwitch();
    void setJoinControlsVisible(bool visible);

    // Poll timing: the stop flag and the connection are tested every `stepMs`, the
    // completion register read every `stepsPerRead` steps (100 ms and 10 by default).
    void setPollTiming(int stepMs, int stepsPerRead);
    bool isPolling() const { return m_pollThread.joinable() && !m_pollDone; }
    QString command() const { return m_command; }

    static const quint64 kTrainResultRegister = 0x4E05DA0C;

signals:
    void msgShowDoingInfo();
    void msgExceptionInfo(QString text);
    void msgShowFinishInfo(QString text);
    void updateTrainingParam(Corvan::GenICam::SParamUpdataArg arg, QString name);
    void sigCompleteTraining(QString command);

public slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();
    void showDoingInfo();
    void showExceptionInfo(QString text);
    void showFinishInfo(QString text);
    void PollCommand();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool connected() const { return m_device && m_device->isConnected(); }
    QString commandText(const QString& text) const;
    void showOkOnly();
    void notifyUpdate();
    void cancelSave();
    void keepCodeCounts();
    void giveBackCodeCounts();

    struct Form;
    Form* ui;
    CRvDevicePtr m_device;
    QString m_command;
    std::thread m_pollThread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_pollDone{true};
    bool m_join = false;
    bool m_saveOffered = false;
    bool m_aborted = false;
    // The reader's codes per frame before a tuning, given back when it ends.
    std::vector<std::pair<QString, int64_t>> m_codeCounts;
    std::atomic<int> m_stepMs{100};
    std::atomic<int> m_stepsPerRead{10};
};
