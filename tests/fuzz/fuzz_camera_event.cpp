// Fuzz target: a camera's message-channel event text (JSON).
#include "LogicProcessor/Results/MsgChannelEvent.h"

#include <cstddef>
#include <cstdint>

// Decodes the input as UTF-8, parses it into an event and, if that succeeds, visits each content
// value to read its size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SMsgChannelEvent event;
    if (parseMsgChannelText(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)), event)) {
        for (auto it = event.evtContent.cbegin(); it != event.evtContent.cend(); ++it)
            (void)it.value().size();
    }
    return 0;
}
