/*
 * Passes faults on to a tavrin::FaultLog, whose lines go to the caller's writer or, when that is
 * empty, to LOG_WARN as an argument, so percent signs in them stay literal.
 */
#include "GigEFaultLog.h"

#include "Pellor.h"

namespace Corvan {
namespace GenICam {
namespace GigE {

CGigEFaultLog::CGigEFaultLog(CString prefix, Clock clock, Writer writer)
    : m_log(writer ? tavrin::FaultLog::Writer(std::move(writer))
                   : tavrin::FaultLog::Writer([](const std::string& line) { LOG_WARN("%s", line.c_str()); }),
            std::move(prefix), std::move(clock))
{
}

void CGigEFaultLog::report(const CString& kind, const CString& text, uint64_t count)
{
    m_log.report(kind, text, count);
}

void CGigEFaultLog::flush()
{
    m_log.flush();
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
