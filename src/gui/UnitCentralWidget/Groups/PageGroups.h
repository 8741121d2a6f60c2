// Parameter groups that a page makes itself (outside its description file).
#pragma once

#include "UnitCentralWidget/Groups/GroupConfig.h"

#include <QBoxLayout>

namespace pagegroups {

// A group of `entries` for `device`, header-less with a centred title when `title`
// is not empty, added to `layout`. Owned by the caller.
inline CGroupConfig* addGroup(QBoxLayout* layout, const CRvDevicePtr& device, const QString& title,
                              const QStringList& entries)
{
    auto* group = new CGroupConfig;
    group->setDevice(device);
    group->setGroup(title, entries);
    if (!title.isEmpty())
        group->hideTitleBar();
    layout->addWidget(group);
    return group;
}

} // namespace pagegroups
