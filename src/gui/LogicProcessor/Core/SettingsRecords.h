// The settings that worker threads read, as value records. The configuration holds
// each record behind a guarded pointer: a worker takes the current record (one
// immutable copy for the whole of its work item) and never sees a half-made change;
// the GUI thread edits a copy and hands the finished record over.
#pragma once

#include "Utils/Constants.h"

#include <QMutex>
#include <QString>

#include <memory>
#include <utility>

// Image saving (snapshots, recording, phase mode); elements of the user configuration.
struct SImageSaveSettings {
    QString imageSavePath;                        // "imageSavePath"
    uint saveAllCheck = 0;                        // "SaveAllCheck"
    uint savePassCheck = 0;                       // "SavePassCheck"
    uint saveFailCheck = 0;                       // "SaveFailCheck"
    uint savePartialCheck = 0;                    // "SavePartialCheck"
    uint saveTimeCheck = 0;                       // "SaveTimeCheck"
    uint timeConsumingL = 0;                      // "TimeConsumingL"
    uint timeConsumingR = 100;                    // "TimeConsumingR"
    uint saveGradeCheck = 0;                      // "SaveGradeCheck"
    char worstGrade = 'A';                        // "WorstGrade"
    QString imageSavePrefix = DEFAULT_IMAGE_PREFIX; // "imageSavePreFix"
    uint imageSaveFileNameFormat = 0;             // "imageSaveFileNameFormat"
    bool imageSaveOnePopDlg = false;              // "imageSaveOnePopDlg"
    int phaseModeSave = 0;                        // "PhaseModeSave"
    int phaseModeSave2 = 0;                       // "PhaseModeSave2"
    int codeSave = 1;                             // "CodeSave"
    int noDropCheck = 0;                          // "NoDropCheck"
    int saveImageBufListSize = 200;               // "SaveImageBufListSize"
};

// The stream: read by every reader's stream retrieval thread.
struct SStreamSettings {
    bool isUseCameraTimeEnable = true;            // "IsUseCameraTimeEnable"
};

// The video display: the display throttle of every reader and the panes' draw callbacks.
struct SDisplaySettings {
    QString displayValue = DISPLAY_RATE_30;       // "strDisplayValue"
    int displayRate = 30;                         // frames a second, 0 for none; follows displayValue
    int redCrosshair = 255;                       // "RedCrosshair"
    int blueCrosshair = 0;                        // "BlueCrosshair"
    int greenCrosshair = 0;                       // "GreenCrosshair"
};

// Discovery (config.ini): read by the discovery and Set IP threads.
struct SDiscoverySettings {
    QString discoveryName;                        // "DiscoveryConfig/DiscoveryName"
    QString vendorTypes;                          // "CustomizedType/Vendortype", unscrambled
    QString gigeInterfaces;                       // "GigEVision/Interfaces"
    int gigeStreamMemoryMiB = 512;                // "GigEVision/StreamMemoryMiB": all streams' receive buffers
};

// One record behind a lock: get() from any thread, set() hands a new record over.
template <class T>
class TSettingsRecord {
public:
    TSettingsRecord() : m_value(std::make_shared<const T>()) {}
    TSettingsRecord(const TSettingsRecord&) = delete;
    TSettingsRecord& operator=(const TSettingsRecord&) = delete;

    std::shared_ptr<const T> get() const
    {
        QMutexLocker lock(&m_lock);
        return m_value;
    }

    void set(T value)
    {
        std::shared_ptr<const T> next = std::make_shared<const T>(std::move(value));
        QMutexLocker lock(&m_lock);
        m_value.swap(next);
        // The old record goes when its last reader lets it go, outside the lock.
    }

private:
    mutable QMutex m_lock;
    std::shared_ptr<const T> m_value;
};

// A copy of a record to edit on the GUI thread; handed over as a whole when the edit
// ends (at the end of the statement for a temporary: `config->editImageSave()->codeSave = 1;`).
// One edit of a record at a time: a second one open at once would overwrite the first.
template <class T>
class TSettingsEdit {
public:
    explicit TSettingsEdit(TSettingsRecord<T>& record) : m_record(record), m_value(*record.get()) {}
    ~TSettingsEdit() { m_record.set(std::move(m_value)); }
    TSettingsEdit(const TSettingsEdit&) = delete;
    TSettingsEdit& operator=(const TSettingsEdit&) = delete;

    T* operator->() { return &m_value; }
    T& operator*() { return m_value; }

private:
    TSettingsRecord<T>& m_record;
    T m_value;
};
