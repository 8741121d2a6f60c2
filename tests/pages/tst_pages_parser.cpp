#include "PagesFixture.h"
class Tpagesparser : public QObject {
    Q_OBJECT
};
QTEST_MAIN(Tpagesparser)
#include "tst_pages_parser.moc"
