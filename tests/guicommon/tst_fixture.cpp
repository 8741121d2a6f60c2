// The GUI fixture itself: readers added by a test are listed by the real device
// manager, open, write into the simulator's log, and are gone after the fixture.
#include "Screens.h"
#include "SimReaders.h"

#include <QLabel>
#include <QtTest>

class TestFixture : public QObject {
    Q_OBJECT
private slots:
    void readersFoundOpenedAndRemoved()
    {
        QString key;
        {
            testsupport::SimReaders readers;
            QVERIFY(QFileInfo::exists("Conf/Ostrakam/SimReader-G3.json"));
            key = readers.addGigE("FIX0001", "127.0.30.1");
            QVERIFY(!key.isEmpty());
            CRvDevicePtr device = readers.connect(key);
            QVERIFY(device);
            readers.camera(key)->clearWriteLog();
            QVERIFY(device->setParamDoubleValue("ExposureTime", 1200.0));
            QVERIFY(!readers.camera(key)->writeLog().empty());
        }
        QVERIFY(!CDeviceManager::instance()->getDevice(key));
    }

    void screenIsSaved()
    {
        QLabel label(QStringLiteral("screen helper"));
        label.resize(200, 40);
        const QString file = testsupport::saveScreen(&label, QStringLiteral("guicommon-label"));
        QVERIFY(!file.isEmpty());
        QVERIFY(QImage(file).size() == QSize(200, 40));
    }
};

QTEST_MAIN(TestFixture)
#include "tst_fixture.moc"
