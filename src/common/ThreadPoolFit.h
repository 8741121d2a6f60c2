// Qt's shared thread pool sized to the CPUs the process may use: on Qt 5 its
// default is the machine's online CPU count, whatever the affinity mask or the
// cgroup quota allow. Called by every program at start.
#pragma once

#include "UsableCpus.h"

#include <QThreadPool>

namespace tavrin {

inline void fitGlobalThreadPool()
{
    QThreadPool::globalInstance()->setMaxThreadCount(usableCpuCount());
}

}  // namespace tavrin
