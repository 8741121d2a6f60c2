// Application-wide state: connected devices, work model, saved trigger settings
// and the devices chosen for configuration mode.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QMutex>
#include <QString>
#include <QVector>

class CApplicationState {
public:
    static CApplicationState* instance();

    // Guarded; may be used from any thread.
    void addDevice(CRvDevicePtr device);
    void removeDevice(CRvDevicePtr device);
    QVector<CRvDevicePtr> devices() const;

    // GUI thread only.
    int workModel() const { return m_workModel; }
    void setWorkModel(int model) { m_workModel = model; }
    int chooseMode() const { return m_chooseMode; }
    int triggerModel() const { return m_triggerModel; }
    void setTriggerModel(int model) { m_triggerModel = model; }
    QString savedTriggerType() const { return m_savedTriggerType; }
    void setSavedTriggerType(const QString& value) { m_savedTriggerType = value; }
    QString savedTriggerSource() const { return m_savedTriggerSource; }
    void setSavedTriggerSource(const QString& value) { m_savedTriggerSource = value; }
    QVector<CRvDevicePtr>& chosenDevices() { return m_chosenDevices; }
    void setChosenDevices(const QVector<CRvDevicePtr>& devices) { m_chosenDevices = devices; }

    // At exit, after the readers are closed and before the device manager goes: this
    // object lives until the static destructors run and keeps no device until then.
    void releaseDevices();

    bool triggerTypeSaved = false;
    bool triggerSourceSaved = false;

    CApplicationState(const CApplicationState&) = delete;
    CApplicationState& operator=(const CApplicationState&) = delete;

private:
    CApplicationState() = default;

    QVector<CRvDevicePtr> m_devices;
    mutable QMutex m_devicesLock;
    int m_workModel = 0;
    int m_chooseMode = -1;
    int m_triggerModel = 0;
    QString m_savedTriggerType{QLatin1String("")};
    QString m_savedTriggerSource;
    QVector<CRvDevicePtr> m_chosenDevices;
};
