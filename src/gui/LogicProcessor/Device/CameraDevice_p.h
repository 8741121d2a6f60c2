// The state of a camera (CCameraDevice), apart from its header so that a change
// here recompiles only the camera's own files and the device object's.
#pragma once

#include "LogicProcessor/Device/CameraDevice.h"

#include "Ostrakam/Ostrakam.h"

#include <QReadWriteLock>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class CCameraState;
class CameraTranslator;
class StreamRetrieveThread;

struct CCameraDevicePrivate {
    // Camera objects of the SDK; guarded by m_cameraLock (read for use, write to replace).
    Corvan::GenICam::ICameraPtr m_ptrDevice;
    Corvan::GenICam::CInternalCameraPtr internalPtr;
    Corvan::Memory::TWeakPtr<Corvan::GenICam::CInternalCamera> m_weakCamera;
    Corvan::GenICam::CInternalStreamSourcePtr m_streamSource;
    Corvan::GenICam::CInternalEventManagerPtr m_eventManager;
    Corvan::GenICam::IEventSubscribePtr m_eventSubscribe;
    // Recursive: read-locked operations call each other on one thread.
    mutable QReadWriteLock m_cameraLock{QReadWriteLock::Recursive};
    // Guards the stream source pointer (never held while the SDK runs); the event
    // manager pointer is swapped atomically.
    mutable std::mutex m_streamMutex;

    int m_instanceNumber = 0;
    std::atomic<int> m_accessStatus{254};
    Corvan::GenICam::SConnectArg m_lastConnectArg{};
    mutable std::mutex m_connectArgMutex;
    std::atomic<bool> m_connecting{false};
    std::atomic<bool> m_closing{false};

    QStringList m_chunkPropertyNames;
    mutable std::mutex m_chunkNamesMutex;
    QString m_resultModeName;
    std::atomic<int64_t> m_codeRegionCount{0};

    StreamRetrieveThread* m_retrieveThread = nullptr;
    CCameraState* m_cameraState = nullptr;
    CameraTranslator* m_translator = nullptr;

    // Connect-time probe results (plain values, read by the GUI thread).
    // Probed on the SDK event thread at connect, read by the pages: atomic.
    std::atomic<bool> m_autoTuneAvailable{false};
    std::atomic<bool> m_codeTrainAvailable{false};
    std::atomic<bool> m_autoLightAvailable{false};
    std::atomic<bool> m_autoFocusAvailable{false};
    std::atomic<bool> m_barCodeRoiAvailable{false};
    std::atomic<bool> m_matrixCodeRoiAvailable{false};
    std::atomic<bool> m_visionRoiAvailable{false};
    std::atomic<bool> m_horizontalFlipAvailable{false};
    std::atomic<bool> m_verticalFlipAvailable{false};
    std::atomic<bool> m_inputProcAvailable{false};
    std::atomic<bool> m_switchCfgEnableRegAvailable{false};
    std::atomic<bool> m_exposureMeterAvailable{false};
    std::atomic<bool> m_focusMeterAvailable{false};
    std::atomic<bool> m_combineImageResult{false};
    std::atomic<bool> m_combineImageOrderedResult{false};
    QStringList m_modeList;
    mutable std::mutex m_modeListMutex;
    QString m_streamError; // why the last stream start failed; under m_streamErrorMutex
    mutable std::mutex m_streamErrorMutex;
    CCameraDevice::BlockClockFn m_blockNow;
    CCameraDevice::BlockSleepFn m_blockSleep;
    std::function<int64_t()> m_wallClock;
    int m_loadRetryDelayMs = 500;
    std::function<void(int64_t)> m_loadProgress;
};
