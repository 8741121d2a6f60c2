// The state of a device object (CRvDevice), apart from its header so that a change
// here recompiles only the device object's own files.
#pragma once

#include "LogicProcessor/Acquisition/ConfigSaveTracker.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/StreamStatistic.h"
#include "LogicProcessor/Images/CaptureImage.h"

#include "ProcessMemory.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class AccessStatusThread;
class AutoUpdateThread;
class CDeviceConnectThread;
class CParamUpdateThread;
class CStreamStartThread;
class CStreamStopThread;

struct CRvDevicePrivate {
    explicit CRvDevicePrivate(CRvDevice* q);

    mutable QMutex m_connectErrorLock;
    QString m_connectError;
    std::atomic<bool> m_lostNotice{false};

    StreamStatistic m_statistic;
    CDisplayCounter m_displayCounter;
    CDeviceConnectThread* m_connectThread = nullptr;
    CStreamStartThread* m_startThread = nullptr;
    CStreamStopThread* m_stopThread = nullptr;
    std::atomic<bool> m_stopping{false};  // a background stop asked and not yet reported
    std::atomic<bool> m_startAfterStop{false}; // a background start asked while it runs (GUI thread)
    CParamUpdateThread* m_paramUpdateThread = nullptr;
    AutoUpdateThread* m_autoUpdateThread = nullptr;
    AccessStatusThread* m_accessThread = nullptr;
    QMutex m_deviceLock;
    // A stream's start and its stop or close run one at a time (the GUI may start
    // one while a close runs on another thread); never held while reporting.
    std::mutex m_streamStateMutex;
    std::atomic<uint64_t> m_stopEpoch{0};  // stops so far; written under m_streamStateMutex
    std::atomic<bool> m_startPending{false};   // a background start asked and not yet run
    std::atomic<bool> m_startAnnounced{false}; // the window's start on its way (its message)
    std::atomic<bool> m_startOutcomeQueued{false}; // the worker's end on its way to this thread
    std::mutex m_gateMutex;
    std::function<void()> m_startGate;
    std::function<void()> m_stopGate;
    enum : int { NoTransfer = 0, Transfer = 1, TransferRestoringSwitch = 2 };
    std::atomic<int> m_transfer{NoTransfer}; // an open parameter transfer, ended once
    QMutex m_paramThreadMutex;  // guards both polling-thread pointers across the SDK event and GUI threads
    CCaptureImage m_captureImage;
    Corvan::Memory::TSharedPtr<CMultiCfgManager> m_multiCfg;
    QMutex m_multiCfgMutex;
    std::function<bool()> m_multiCfgLoaded; // guarded by m_multiCfgMutex
    CConfigSaveTracker m_configSave;
    std::atomic<int> m_autoCycleMs{4000};
    std::atomic<int> m_autoIdleMs{50};
    std::atomic<bool> m_streamCounted{false};
    // Held from the admission of a connect until the stream has started, or the
    // reader is refused or closed.
    tavrin::ReaderAddressSpace m_addressSpace;
    std::function<bool()> m_useCameraTime;
};
