// CPropertyFeaturesForm: edits written to the camera, commands and reset.
#include "UnitDeviceProperty/PropertyFeaturesForm.h"

#include "LogicProcessor/Acquisition/DeviceResetThread.h"
#include "UnitDeviceProperty/PropertyFeaturesFormUi.h"

#include "LogicProcessor/Core/Preferences.h"
#include "Ostrakam/ParameterNode.h"
#include "Pellor.h"
#include "UIComponent/Widgets/ComboBoxEx.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Widgets/RvLineEditSearch.h"
#include "UIComponent/Modal/WaitDialog.h"
#include "UnitDeviceProperty/DecoratedDoubleProperty.h"
#include "Utils/NumberRange.h"
#include "Utils/Utils.h"

#include <qteditorfactory.h>
#include <qttreepropertybrowser.h>

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace featuretree;

namespace {
// Turns a user's change in a property row into a write to the camera, and handles command clicks
// and the reset button. The value slots drop a change while m_bEnableEdit is off or no device is
// set; otherwise they look up the feature's name and write the value. Text rows also serve
// integers shown as hexadecimal, IPv4 or MAC, which are parsed back first. A plain command is
// sent, its row is marked busy and its name is queued, and OnPropertyDone frees the row; the names
// in this list are passed on by signal instead.
const QStringList kTrainingCommands{"AutoLight", "CodeTrain", "AddCodeTrain", "AutoTune",
                                    "AutoFocus", "FocusDepthClick", "FocusCaliBrat"};
} // namespace

// ---- editing -------------------------------------------------------------------------------

void CPropertyFeaturesForm::onBoolPropertyValueChanged(QtProperty* p, int value)
{
    if (!p || !m_bEnableEdit || !m_device)
        return;
    // The byte array made by toLocal8Bit lives until the end of this statement, so its pointer is
    // good for the call. Keep both in one expression.
    m_device->setParamBoolValue(getPropertyName(p).toLocal8Bit().constData(), value != 0);
}

// Integer rows sit in a manager that works in doubles, so the edit arrives as one and is converted
// back before the write. An edit that does not convert is dropped without a message.
void CPropertyFeaturesForm::onIntPropertyValueChanged(QtProperty* p, double value)
{
    if (!p || !m_bEnableEdit || !m_device)
        return;
    // A feature without a range offers up to 2^63: the write is held to the 64-bit range.
    int64_t number = 0;
    if (!tavrin::doubleToInt64(value, number))
        return;
    m_device->setParamIntValue(getPropertyName(p).toLocal8Bit().constData(), number);
}

void CPropertyFeaturesForm::onDoublePropertyValueChanged(QtProperty* p, double value)
{
    if (!p || !m_bEnableEdit || !m_device)
        return;
    m_device->setParamDoubleValue(getPropertyName(p).toLocal8Bit().constData(), value);
}

void CPropertyFeaturesForm::onDecDoublePropertyValueChanged(QtProperty* p, double value)
{
    onDoublePropertyValueChanged(p, value);
}

// The index is ignored: getPropertyValu translates the text the row now shows, and that result
// goes to the camera.
void CPropertyFeaturesForm::onEnumPropertyValueChanged(QtProperty* p, int)
{
    if (!p || !m_bEnableEdit || !m_device)
        return;
    const QString name = getPropertyName(p);
    const QString symbol = getPropertyValu(p, p->valueText());
    m_device->setParamEnumValue(name.toLocal8Bit().constData(), symbol);
}

void CPropertyFeaturesForm::onStringPropertyValueChanged(QtProperty* p, const QString& value)
{
    if (!p || !m_bEnableEdit || !m_device)
        return;
    const QString name = getPropertyName(p);
    const QByteArray key = name.toLocal8Bit();
    // A text row may stand for a string or for an integer, so the camera is asked for the type
    // before the write.
    Corvan::GenICam::CInternalParameterNode node(m_device->getInternalCamera(), key.constData());
    uint32_t representation = 0;
    int32_t type = 0;
    node.getType(type);
    if (type == eInt && node.getRepresentation(representation) &&
        (representation == eHex || representation == eIpv4 || representation == eMac)) {
        setSpecialIntValue(p, name, value, representation);
        return;
    }
    m_device->setParamStringValue(key.constData(), value);
}

// The caller lets in three representations, so the default branch means MAC. The refusal text is
// picked beside the parser and used if parsing fails.
void CPropertyFeaturesForm::setSpecialIntValue(QtProperty* p, const QString& name, const QString& text,
                                               uint32_t representation)
{
    const QByteArray key = name.toLocal8Bit();
    int64_t value = 0;
    bool valid = false;
    QString refusal;
    switch (representation) {
    case eHex:
        valid = parseHex(text, value);
        refusal = tr("please enter a valid hexadecimal number");
        break;
    case eIpv4:
        valid = isValidIpAddress(text.trimmed().toStdString());
        if (valid)
            value = static_cast<int64_t>(stdStringToIp(text.trimmed().toStdString()));
        refusal = tr("please enter valid IP Address");
        break;
    default:
        valid = parseMac(text, value);
        refusal = tr("please enter a valid MAC address");
        break;
    }
    if (valid) {
        m_device->setParamIntValue(key.constData(), value);
        return;
    }
    // Shown on the window but the form's: a form that goes while it runs closes it.
    const tavrin::LiveCheck live(this);
    showMessageBox(refusal, window(), tavrin::MsgOk, tavrin::MsgCritical, QString(), this);
    // The message box runs an event loop, so the form may be destroyed or the camera disconnected
    // meanwhile. The live test comes first because m_device must not be read on a destroyed form.
    if (live.alive() && m_device && m_device->isConnected())
        restoreSpecialText(p, name);
}

// Overwrites refused text with the camera's current value. If that value cannot be read, the typed
// text stays.
void CPropertyFeaturesForm::restoreSpecialText(QtProperty* p, const QString& name)
{
    const SFeatureSnapshot node = readForRefresh(name);
    if (node.valid && node.intRead)
        m_textManager->setValue(p, representationText(node), false);
}

// ---- commands and reset ------------------------------------------------------------------------

void CPropertyFeaturesForm::onCommandPropertyClicked(QtProperty* p, bool)
{
    if (!p || !m_device || !m_device->isConnected())
        return;
    const QString name = getPropertyName(p);
    if (name.isEmpty())
        return;
    if (kTrainingCommands.contains(name)) {
        QString message;
        // A non-zero result refuses the command. The message is escaped so that characters such as
        // "<" show as text, not markup.
        if (m_device->checkCommandRunning(name, message) != 0) {
            showMessageBox(message.toHtmlEscaped(), this, tavrin::MsgOk, 3);
            return;
        }
        emit signalAutoTrainning(m_device, name, false);
        return;
    }
    m_device->setParamCmdValue(name.toLocal8Bit().constData());
    // Marked as not done before the name is queued, so that the completion reported to
    // OnPropertyDone comes after this and is not overwritten.
    m_commandFactory->setCommandDone(p, false);
    m_doneThread->enqueue(name);
}

// Takes the same mutex as readForRefresh, so the two do not read the camera at once. Without a
// connected device, node keeps what the caller put in it, and the result is still true.
bool CPropertyFeaturesForm::checkCommandDone(const QString& name, SFeatureSnapshot& node)
{
    QMutexLocker lock(&m_mutex);
    if (m_device && m_device->isConnected())
        node = readFeature(m_device, name, false);
    return true;
}

// The row is released even when the snapshot is not valid, so a command whose state could not be
// read does not stay busy. Access flags are copied from a valid command snapshot alone.
void CPropertyFeaturesForm::OnPropertyDone(const SFeatureSnapshot& node)
{
    QtProperty* p = findProperty(m_commandManager, node.name);
    if (!p)
        return;
    m_commandFactory->setCommandDone(p, true);
    if (node.valid && node.type == eCommand) {
        updatePropertyToolTip(node, p, eCommand);
        p->setEnabled(node.writable);
        p->setAvailable(node.available);
    }
}

void CPropertyFeaturesForm::onResetEnable(bool enable) { ui->btnReset->setEnabled(enable); }

void CPropertyFeaturesForm::on_btnReset_clicked()
{
    const tavrin::LiveCheck live(this);
    if (showMessageBox(tr("Are you sure to reset?"), this, tavrin::MsgOk, 4) != tavrin::MsgOk)
        return;
    // The reader may have gone while the question was open.
    if (!live.alive() || !m_device || !m_device->isConnected())
        return;
    m_device->restoreDefaultConfig();
    if (m_resetThread->isRunning())
        return;
    // The thread needs its device before it starts, and a thread still running is left alone by
    // the test above.
    m_resetThread->setDevice(m_device);
    m_resetThread->start(QThread::InheritPriority);
    resetWaitDialog()->setTitle(tr("Reset"));
    resetWaitDialog()->showWithText(tr("Reseting..."));
}

void CPropertyFeaturesForm::onDeviceReset(int result)
{
    // The wait dialog is closed first, so it does not stay up behind the modal result box. A
    // result of 0 means success.
    resetWaitDialog()->close();
    showMessageBox(result == 0 ? tr("Reset success!") : tr("Reset failed!"), this, tavrin::MsgOk,
                   result == 0 ? tavrin::MsgInformation : tavrin::MsgCritical);
}
