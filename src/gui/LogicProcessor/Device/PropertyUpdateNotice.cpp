#include "LogicProcessor/Device/PropertyUpdateNotice.h"

CPropertyUpdateNotice* CPropertyUpdateNotice::instance()
{
    // Never deleted before exit, like the event center that feeds it.
    static CPropertyUpdateNotice* notice = new CPropertyUpdateNotice();
    return notice;
}
