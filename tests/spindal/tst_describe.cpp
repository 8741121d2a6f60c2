// Adapter descriptions from a sysfs-like tree built in the scratch folder.
#include "linux/LinuxAdapterSource.h"

#include <QtTest>

using spindal::LinuxAdapterSource;

class TestDescribe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void describe_data();
    void describe();

private:
    void write(const QString& path, const QByteArray& content);
    void link(const QString& target, const QString& linkPath);
    // A USB network interface: device/product and interface/interface strings (null: no file).
    void usbAdapter(const QString& name, const QByteArray& product, const QByteArray& interfaceText);

    QTemporaryDir m_dir;
    // The class/net folder inside m_dir. It is set in initTestCase before the first usbAdapter
    // call, which builds its links below it.
    QString m_net;
};

void TestDescribe::write(const QString& path, const QByteArray& content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void TestDescribe::link(const QString& target, const QString& linkPath)
{
    QVERIFY(QDir().mkpath(QFileInfo(linkPath).path()));
    QVERIFY(QFile::link(target, linkPath));
}

// Builds the sysfs layout of a USB adapter: the net entry's "device" link leads to the interface
// folder, and the product string lies one level above it. A null QByteArray leaves a file out,
// whereas an empty one would create an empty file.
void TestDescribe::usbAdapter(const QString& name, const QByteArray& product, const QByteArray& interfaceText)
{
    const QString usbDevice = m_dir.path() + "/devices/usb1/1-" + name;
    const QString usbInterface = usbDevice + "/1-" + name + ":1.0";
    // This file is what sets a USB interface apart from the PCI device built later, which has
    // none.
    write(usbInterface + "/bInterfaceNumber", "00\n");
    if (!product.isNull())
        write(usbDevice + "/product", product);
    if (!interfaceText.isNull())
        write(usbInterface + "/interface", interfaceText);
    QVERIFY(QDir().mkpath(m_dir.path() + "/drivers/cdc_ether"));
    // The last part of the link target is the driver name expected when there is neither a string
    // nor an alias: "cdc_ether".
    link(m_dir.path() + "/drivers/cdc_ether", usbInterface + "/driver");
    link(usbInterface, m_net + "/" + name + "/device");
}

void TestDescribe::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_net = m_dir.path() + "/class/net";
    usbAdapter("usbboth", "Acme SmartCam\n", "USB EtherNet Driver\n");
    usbAdapter("usbprod", "Acme USB EtherNet Driver Cam\n", QByteArray());
    usbAdapter("usbsame", "USB EtherNet Driver\n", "USB EtherNet Driver\n");
    usbAdapter("usbnone", QByteArray(), QByteArray());
    // Covers three clean-ups at once: the tab becomes a space, the trailing spaces go and the
    // second line is dropped, leaving "USB EtherNet Driver".
    usbAdapter("usbctrl", QByteArray("USB EtherNet\tDriver  \nsecond line\n"), QByteArray());
    // The driver text starts after 4000 characters, beyond the expected cut at 256, so only x's
    // remain in the description.
    usbAdapter("usblong", QByteArray(4000, 'x') + " USB EtherNet Driver\n", QByteArray());

    // A PCI adapter: device without bInterfaceNumber, with a driver.
    const QString pci = m_dir.path() + "/devices/pci0000:00/0000:00:1f.6";
    write(pci + "/vendor", "0x8086\n");
    QVERIFY(QDir().mkpath(m_dir.path() + "/drivers/e1000e"));
    link(m_dir.path() + "/drivers/e1000e", pci + "/driver");
    link(pci, m_net + "/enp0s31f6/device");
    // A virtual adapter: no device at all.
    QVERIFY(QDir().mkpath(m_net + "/veth0"));
    // A USB adapter reachable only through a name that leaves the folder.
    usbAdapter("outside", "Evil", "USB EtherNet Driver");
    // Moves the entry one folder up, so that "../outside" seen from class/net names a real adapter
    // with readable strings. Its device link is absolute and still resolves after the move.
    QVERIFY(QFile::rename(m_net + "/outside", m_dir.path() + "/class/outside"));
}

// The rows fix the order of preference: USB strings, then the alias, then the driver name, then
// the adapter name itself.
void TestDescribe::describe_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("expected");

    // The interface string comes first, joined to the product string by " - ".
    QTest::newRow("USB: interface and product strings") << "usbboth" << "" << "USB EtherNet Driver - Acme SmartCam";
    QTest::newRow("USB strings come before the alias") << "usbboth" << "my camera" << "USB EtherNet Driver - Acme SmartCam";
    QTest::newRow("USB: product only") << "usbprod" << "" << "Acme USB EtherNet Driver Cam";
    QTest::newRow("USB: equal strings once") << "usbsame" << "" << "USB EtherNet Driver";
    QTest::newRow("USB without strings: alias") << "usbnone" << "cam alias" << "cam alias";
    QTest::newRow("USB without strings or alias: driver") << "usbnone" << "" << "cdc_ether";
    QTest::newRow("first line only, control characters blanked") << "usbctrl" << "" << "USB EtherNet Driver";
    QTest::newRow("over-long string is cut") << "usblong" << "" << QString(256, 'x');
    QTest::newRow("PCI adapter: alias") << "enp0s31f6" << "USB EtherNet Driver" << "USB EtherNet Driver";
    QTest::newRow("PCI adapter: driver") << "enp0s31f6" << "" << "e1000e";
    QTest::newRow("virtual adapter: alias") << "veth0" << "USB EtherNet Driver" << "USB EtherNet Driver";
    QTest::newRow("virtual adapter: name") << "veth0" << "" << "veth0";
    QTest::newRow("unknown adapter: name") << "eth9" << "" << "eth9";
    // Had the name been used as a path, the result would be "USB EtherNet Driver - Evil". Getting
    // the name back shows that the strings were not read.
    QTest::newRow("name leaving the folder is not a path") << "../outside" << "" << "../outside";
    QTest::newRow("name leaving the folder, with alias") << "../outside" << "a" << "a";
}

void TestDescribe::describe()
{
    QFETCH(QString, name);
    QFETCH(QString, alias);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(
                 LinuxAdapterSource::describe(m_net.toStdString(), name.toStdString(), alias.toStdString())),
             expected);
}

QTEST_GUILESS_MAIN(TestDescribe)
#include "tst_describe.moc"
