#include "UnitDeviceList/UsbAdapterTool.h"

#include "Utils/ChildProcess.h"
#include "Utils/ProcessList.h"

#include "Pellor.h"

#include <QCoreApplication>
#include <QFileInfo>

CSpindalTool::CSpindalTool()
    : m_program(QCoreApplication::applicationDirPath() + QStringLiteral("/Spindal"))
{
}

int CSpindalTool::runningCount() { return countRunningProcesses(QFileInfo(m_program).fileName()); }

bool CSpindalTool::start()
{
    // Without the right to change adapters (Tavrin run by a normal user) it is not
    // started again once it said so.
    if (m_needsRoot->load())
        return false;
    if (!QFileInfo(m_program).isExecutable()) {
        LOG_ERROR("Spindal not found: %s", qPrintable(m_program));
        return false;
    }
    // Past the bound the run is no longer watched; it is left to finish on its own.
    // Spindal prints nothing when it succeeds.
    const std::shared_ptr<std::atomic<bool>> needsRoot = m_needsRoot;
    return tavrin::runProcess(
        m_program, QStringList(), m_boundMs,
        [needsRoot](const tavrin::SChildResult& r) {
            if (!r.started) {
                LOG_ERROR("Spindal did not start.");
                return;
            }
            if (r.finished && r.exitCode == 1) {
                if (!needsRoot->exchange(true))
                    LOG_WARN("Spindal needs root: USB camera adapters keep their addresses (run as a normal user)");
                return;
            }
            const QString output = QString::fromLocal8Bit(r.output);
            if (r.finished && !output.trimmed().isEmpty())
                LOG_AT(PELLOR_LEVEL_ERROR, "Failed to set virtual network card IP:%d.", r.exitCode);
        },
        tavrin::RunLeaveAtTimeout);
}
