/*
 * Reads the message-channel text carried by a device message into an event.
 */
#include "LogicProcessor/Acquisition/RvMessage.h"

bool CRvMessage::parseMsgChannelEvent(SMsgChannelEvent& event) const
{
    return parseMsgChannelText(m_msgEventArg.data, event);
}
