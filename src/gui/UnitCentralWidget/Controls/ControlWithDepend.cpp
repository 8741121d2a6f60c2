/*
 * Ties a parameter control to one entry of a selector feature, so that a value shown or written
 * belongs to that entry and not to whichever one the device last had selected. The classes store
 * the device and the binding in init, then wrap their base control: reads pass
 * SetProperParamUpdateValue, update messages pass SetProperParamUpdateParam and user writes pass
 * writeDependSelector, and the base method runs only if that step returns true. The selector is
 * state on the device, shared by the controls bound to it, so it is checked or set again for every
 * operation.
 */
#include "UnitCentralWidget/Controls/ControlWithDepend.h"

#include "UnitCentralWidget/Controls/ControlLog.h"

#include "LogicProcessor/Acquisition/RvDevice.h"

#include <cstring>

namespace {
// The symbol is a fixed-size character array, so strnlen stops at PARAM_SYMBOL_LEN and an entry
// that fills the array without a terminator is not read past its end.
QString selectorSymbol(const SParamInfo& record)
{
    return QString::fromLocal8Bit(record.enumSymbol, static_cast<int>(strnlen(record.enumSymbol, PARAM_SYMBOL_LEN)));
}
} // namespace

// Reads the selector first and writes it only when it stands at another entry, so refreshing a
// control that is already in place causes no device write. An unreadable selector hides the
// control; a refused write returns false but leaves the visibility as it was.
template <class T>
bool SetProperParamUpdateValue(const CRvDevicePtr& device, const SDependInfo& info, T* control)
{
    SParamInfo record;
    if (!CBaseControl::readRecord(device, info.selectorName, record)) {
        CONTROL_LOG("SetProperParamUpdateValue", "[ERROR] get %s  fail", info.selectorName.toLocal8Bit().constData());
        control->setVisible(false);
        return false;
    }
    return selectorSymbol(record) == info.entryName || writeDependSelector(device, info, "SetProperParamUpdateValue");
}

// Runs when an update message arrives, so it compares and leaves the selector where it is. A false
// result makes the caller drop the message, because the value now on the device belongs to another
// entry.
template <class T>
bool SetProperParamUpdateParam(const CRvDevicePtr& device, const SDependInfo& info, T* control)
{
    SParamInfo record;
    if (!CBaseControl::readRecord(device, info.selectorName, record)) {
        CONTROL_LOG("SetProperParamUpdateParam", "[ERROR] get %s  fail", info.selectorName.toLocal8Bit().constData());
        control->setVisible(false);
        return false;
    }
    if (selectorSymbol(record) == info.entryName)
        return true;
    // For this selector the control is made visible even while another entry is selected. The
    // result is still false, so its value is not refreshed from the message.
    if (info.selectorName == QLatin1String("RegularExpSelector"))
        control->setVisible(true);
    return false;
}

// Writes without comparing first, unlike the read path, so a user write does not depend on an
// earlier reading of the selector. A null device takes the same logged failure path as a refused
// write.
bool writeDependSelector(const CRvDevicePtr& device, const SDependInfo& info, const char* function)
{
    if (device && device->setParamEnumValue(info.selectorName.toLocal8Bit().constData(), info.entryName))
        return true;
    CONTROL_LOG(function, "[ERROR] set %s %s fail", info.selectorName.toLocal8Bit().constData(),
                info.entryName.toLocal8Bit().constData());
    return false;
}

// With name "Gain" and an entry translated as "Red" the result is "Gain(Red)". Without a device
// there is nothing to translate the entry with, so the plain name is returned.
QString dependDisplayName(const CRvDevicePtr& device, const SDependInfo& info, const QString& name)
{
    if (!info.appendEntryName || !device)
        return name;
    return name + QLatin1Char('(') + device->translateChildName(info.selectorName, info.entryName) + QLatin1Char(')');
}

// One definition of the overrides shared by the eight classes.
#define DEPEND_COMMON(Class, Base)                                                                                   \
    bool Class::readCameraValue()                                                                                    \
    {                                                                                                                \
        return SetProperParamUpdateValue(m_dependDevice, m_depend, this) && Base::readCameraValue();                \
    }                                                                                                                \
    void Class::updateParam(CRvMessagePtr message)                                                                   \
    {                                                                                                                \
        if (SetProperParamUpdateParam(m_dependDevice, m_depend, this))                                              \
            Base::updateParam(message);                                                                              \
    }                                                                                                                \
    QString Class::getDisplayName() { return dependDisplayName(m_dependDevice, m_depend, Base::getDisplayName()); }

// In these expansions the selector check stands first in the condition, so a failure skips the
// base call and the control never takes over another entry's value. The base methods are called by
// qualified name; an unqualified call would come back to the override and recurse.
DEPEND_COMMON(CCheckBoxControlWithDepend, CCheckBoxControl)
DEPEND_COMMON(CComboBoxControlWithDepend, CComboBoxControl)
DEPEND_COMMON(CLabelControlWithDepend, CLabelControl)
DEPEND_COMMON(CLineEditControlWithDepend, CLineEditControl)
DEPEND_COMMON(CPushButtonControlWithDepend, CPushButtonControl)
DEPEND_COMMON(CRadioButtonControlWithDepend, CRadioButtonControl)
DEPEND_COMMON(CSliderDoubleControlWithDepend, CSliderDoubleControl)
DEPEND_COMMON(CSliderIntControlWithDepend, CSliderIntControl)
#undef DEPEND_COMMON

bool CCheckBoxControlWithDepend::init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name,
                                      QLabel* nameLabel, QCheckBox* checkBox)
{
    // The binding is stored before the base init runs, so an override reached from there already
    // finds its device and selector. The same order is kept in the other init methods.
    m_dependDevice = device;
    m_depend = info;
    return CCheckBoxControl::init(device, name, nameLabel, checkBox);
}

// If the selector cannot be set the user's change is dropped, since writing it anyway would alter
// the value of whichever entry is selected. The other write overrides follow the same rule.
void CCheckBoxControlWithDepend::refreshCameraValue(int state)
{
    if (writeDependSelector(m_dependDevice, m_depend, "CCheckBoxControlWithDepend::refreshCameraValue"))
        CCheckBoxControl::refreshCameraValue(state);
}

bool CComboBoxControlWithDepend::init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name,
                                      QLabel* nameLabel, QComboBox* comboBox)
{
    m_dependDevice = device;
    m_depend = info;
    return CComboBoxControl::init(device, name, nameLabel, comboBox);
}

void CComboBoxControlWithDepend::refreshCameraValue()
{
    if (writeDependSelector(m_dependDevice, m_depend, "CComboBoxControlWithDepend::refreshCameraValue"))
        CComboBoxControl::refreshCameraValue();
}

bool CLabelControlWithDepend::init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name,
                                   QLabel* nameLabel, QLabel* valueLabel)
{
    m_dependDevice = device;
    m_depend = info;
    return CLabelControl::init(device, name, nameLabel, valueLabel);
}

void CLabelControlWithDepend::refreshCameraValue()
{
    if (writeDependSelector(m_dependDevice, m_depend, "CLabelControlWithDepend::refreshCameraValue"))
        CLabelControl::refreshCameraValue();
}

bool CLineEditControlWithDepend::init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name,
                                      QLabel* nameLabel, QLineEdit* lineEdit, QToolButton* keyboardButton, bool isInt,
                                      int representation)
{
    m_dependDevice = device;
    m_depend = info;
    return CLineEditControl::init(device, name, nameLabel, lineEdit, keyboardButton, isInt, representation);
}

// When the selector is refused, the base never records the text as the last written value, so the
// next commit of the same text tries again.
void CLineEditControlWithDepend::refreshCameraValue()
{
    if (writeDependSelector(m_dependDevice, m_depend, "CLineEditControlWithDepend::refreshCameraValue"))
        CLineEditControl::refreshCameraValue();
}

bool CPushButtonControlWithDepend::init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name,
                                        QLabel* nameLabel, QPushButton* button)
{
    m_dependDevice = device;
    m_depend = info;
    return CPushButtonControl::init(device, name, nameLabel, button);
}

void CPushButtonControlWithDepend::refreshCameraValue()
{
    if (writeDependSelector(m_dependDevice, m_depend, "CPushButtonControlWithDepend::refreshCameraValue"))
        CPushButtonControl::refreshCameraValue();
}

bool CRadioButtonControlWithDepend::init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name,
                                         QLabel* nameLabel, QButtonGroup* group)
{
    m_dependDevice = device;
    m_depend = info;
    return CRadioButtonControl::init(device, name, nameLabel, group);
}

void CRadioButtonControlWithDepend::refreshCameraValue(int id)
{
    if (writeDependSelector(m_dependDevice, m_depend, "CRadioButtonControlWithDepend::refreshCameraValue"))
        CRadioButtonControl::refreshCameraValue(id);
}

bool CSliderDoubleControlWithDepend::init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name,
                                          QLabel* nameLabel, QSlider* slider, QDoubleSpinBox* spinBox)
{
    m_dependDevice = device;
    m_depend = info;
    return CSliderDoubleControl::init(device, name, nameLabel, slider, spinBox);
}

// Slider moves and spin box edits both end in setValue, so this one override covers every write of
// the control. The base reads the parameter's minimum before writing, and with the selector
// already set that minimum is the one for this entry.
void CSliderDoubleControlWithDepend::setValue(double value)
{
    if (writeDependSelector(m_dependDevice, m_depend, "CSliderDoubleControlWithDepend::setValue"))
        CSliderDoubleControl::setValue(value);
}

bool CSliderIntControlWithDepend::init(const CRvDevicePtr& device, const SDependInfo& info, const QString& name,
                                       QLabel* nameLabel, QSlider* slider, QSpinBox* spinBox)
{
    m_dependDevice = device;
    m_depend = info;
    return CSliderIntControl::init(device, name, nameLabel, slider, spinBox);
}

// As with the float slider, both widgets write through this method, so no slot of its own needs to
// set the selector.
void CSliderIntControlWithDepend::setValue(qint64 value)
{
    if (writeDependSelector(m_dependDevice, m_depend, "CSliderIntControlWithDepend::setValue"))
        CSliderIntControl::setValue(value);
}

// One instantiation per class.
#define DEPEND_INSTANTIATE(Class)                                                                                   \
    template bool SetProperParamUpdateValue<Class>(const CRvDevicePtr&, const SDependInfo&, Class*);              \
    template bool SetProperParamUpdateParam<Class>(const CRvDevicePtr&, const SDependInfo&, Class*);
// The templates are declared in the header but defined here, so other sources can link only to the
// instantiations made in this list. A new selector-bound class needs a line here as well as one in
// the DEPEND_COMMON list.
DEPEND_INSTANTIATE(CCheckBoxControlWithDepend)
DEPEND_INSTANTIATE(CComboBoxControlWithDepend)
DEPEND_INSTANTIATE(CLabelControlWithDepend)
DEPEND_INSTANTIATE(CLineEditControlWithDepend)
DEPEND_INSTANTIATE(CPushButtonControlWithDepend)
DEPEND_INSTANTIATE(CRadioButtonControlWithDepend)
DEPEND_INSTANTIATE(CSliderDoubleControlWithDepend)
DEPEND_INSTANTIATE(CSliderIntControlWithDepend)
#undef DEPEND_INSTANTIATE
