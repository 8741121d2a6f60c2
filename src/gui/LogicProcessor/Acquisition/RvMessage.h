// One device message: the code, the device and, by code, its payload. Made only by
// the device manager and never changed after it is handed out.
#pragma once

#include "LogicProcessor/Results/AlgorithmResult.h"
#include "LogicProcessor/Results/MsgChannelEvent.h"
#include "LogicProcessor/Device/UpdateParamItem.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QMetaType>
#include <QString>

class CRvMessage {
public:
    CRvMessage(EN_MESSAGE_TYPE type, const CRvDevicePtr& device) : m_type(type), m_device(device) {}
    // A parameter-update message (code 10) carrying `item`.
    static CRvMessagePtr paramUpdate(const CRvDevicePtr& device, const updateParamItemPtr& item)
    {
        CRvMessagePtr message(new CRvMessage(EN_MSG_PARAM_UPDATE, device));
        message->m_paramItem = item;
        return message;
    }

    EN_MESSAGE_TYPE getType() const { return m_type; }
    CRvDevicePtr getDevice() const { return m_device; }
    // Code 10
    updateParamItemPtr getParamItem() const { return m_paramItem; }
    // Code 12
    const Corvan::GenICam::SStreamArg& getStreamArg() const { return m_streamArg; }
    // Code 11
    const TMsgEventArg& getMsgEventArg() const { return m_msgEventArg; }
    // Code 15
    AlgResultSptr getAlgResult() const { return m_algResult; }
    // Code 16
    QString getFeatureName() const { return m_featureName; }
    QString getErrorText() const { return m_errorText; }

    // Parses the message-channel text of a code-11 message (see parseMsgChannelText).
    bool parseMsgChannelEvent(SMsgChannelEvent& event) const;

private:
    friend class CDeviceManager;

    EN_MESSAGE_TYPE m_type;
    CRvDevicePtr m_device;
    updateParamItemPtr m_paramItem;
    Corvan::GenICam::SStreamArg m_streamArg{};
    TMsgEventArg m_msgEventArg;
    AlgResultSptr m_algResult;
    QString m_featureName;
    QString m_errorText;
};

Q_DECLARE_METATYPE(CRvMessagePtr)
