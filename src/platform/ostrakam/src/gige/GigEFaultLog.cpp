// GigE Vision stream: its faults, logged at most once per kind and second.
#include "GigEStream.h"

#include "Pellor.h"

namespace Corvan {
namespace GenICam {
namespace GigE {

CStreamFaultLog::CStreamFaultLog(CString who, Clock clock, Writer writer)
    : m_log(writer ? tavrin::FaultLog::Writer(std::move(writer))
                   : tavrin::FaultLog::Writer([](const std::string& line) { LOG_WARN("%s", line.c_str()); }),
            "GigE stream of " + who + ": ", std::move(clock))
{
}

void CStreamFaultLog::report(const CString& kind, const CString& text, uint64_t count)
{
    m_log.report(kind, text, count);
}

void CStreamFaultLog::flush()
{
    m_log.flush();
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
