#include "PagesFixture.h"
class Tpagesgroups : public QObject {
    Q_OBJECT
};
QTEST_MAIN(Tpagesgroups)
#include "tst_pages_groups.moc"
