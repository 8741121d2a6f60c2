#include "PagesFixture.h"
class Tpagesgrid : public QObject {
    Q_OBJECT
};
QTEST_MAIN(Tpagesgrid)
#include "tst_pages_grid.moc"
