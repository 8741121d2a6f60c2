// The default control password's hash is made once and reused by later starts
// while the default password stays the same.
#include "LogicProcessor/Core/Preferences.h"
#include "Utils/PasswordHash.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// A missing file and an empty one both give an empty array, so a store that was not written shows
// up in the caller's check of the content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Takes the first element of that name at any depth. A missing file, a missing element or broken
// XML before it gives an empty string, which the callers' hash checks then reject.
QString elementText(const QString& path, const QString& name)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader r(&f);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == name)
            return r.readElementText();
    }
    return {};
}

// 64 lower-case hex digits, the first line of a store file. It tells which password the hash on
// the second line was made for.
QByteArray tag(const QString& password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex();
}

} // namespace

class TestDefaultHash : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_program, m_appData;

    // The tests call nothing on the result: constructing it must already have written the store
    // and the defaults file that they read next.
    std::unique_ptr<CConfiguration> make()
    {
        SConfigurationEnvironment e;
        e.programDir = m_program;
        e.appDataDir = m_appData;
        e.homeDir = m_tmp->path() + "/home";
        e.appName = QStringLiteral("Tavrin");
        return std::make_unique<CConfiguration>(e);
    }
    QString store() const { return m_appData + "/DefaultControlPassword.hash"; }
    QString defaults() const { return m_appData + "/TavrinDefault.cacfg"; }

private slots:
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        m_program = m_tmp->path() + "/program";
        m_appData = m_tmp->path() + "/appdata/Tavrin";
        // The checks below spell out this same password, so a change here must be made there too.
        writeFile(m_program + "/Conf/config.ini", "[InterfaceLock]\nDefaultControlPassword=qxv907718\n");
        writeFile(m_program + "/Conf/language.ini", "[language]\nlang=1\n");
    }
    void cleanup() { m_tmp.reset(); }

    void storedHashIsReused_data()
    {
        QTest::addColumn<QString>("storedFor");
        QTest::addColumn<bool>("reused");
        QTest::newRow("same default") << "qxv907718" << true;
        QTest::newRow("default changed") << "abc123456" << false;
    }

    // A hash kept for the same default is written as is; one kept for another
    // default is replaced by a new hash of the current one.
    void storedHashIsReused()
    {
        QFETCH(QString, storedFor);
        QFETCH(bool, reused);
        const QString kept = passwordHash(storedFor);
        // A well-formed store in both rows, its tag matching its hash. In the second row nothing
        // but the password it was made for differs, so a replacement there comes from the tag and
        // not from damage.
        writeFile(store(), tag(storedFor) + '\n' + kept.toLatin1() + '\n');
        auto cfg = make();
        const QString written = elementText(defaults(), "ControlPassword");
        QVERIFY(isPasswordHash(written));
        QCOMPARE(written == kept, reused);
        QVERIFY(passwordMatches("qxv907718", written));
        QVERIFY(readFile(store()).startsWith(tag("qxv907718") + '\n'));
        // The store may hold the digest and the hash, but not the password in plain text.
        QVERIFY(!readFile(store()).contains("qxv907718"));
    }

    void damagedStoreIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("tag only") << tag("qxv907718");
        // The tag is right here and in the row before, so a matching tag alone must not be enough:
        // the second line has to be a usable hash as well.
        QTest::newRow("not a hash") << tag("qxv907718") + "\nplain\n";
    }

    void damagedStoreIsReplaced()
    {
        QFETCH(QByteArray, content);
        writeFile(store(), content);
        auto cfg = make();
        QVERIFY(passwordMatches("qxv907718", elementText(defaults(), "ControlPassword")));
        const QList<QByteArray> lines = readFile(store()).split('\n');
        // Guards at(1) below, which needs a second line to exist.
        QVERIFY(lines.size() >= 2);
        QCOMPARE(lines.at(1), elementText(defaults(), "ControlPassword").toLatin1());
    }

    // The second start writes the hash the first one made.
    void secondStartReusesFirst()
    {
        // The returned configuration is dropped at once, so the first start is over before the
        // second begins and the hash can pass between them through the files alone.
        make();
        const QString first = elementText(defaults(), "ControlPassword");
        QVERIFY(isPasswordHash(first));
        make();
        QCOMPARE(elementText(defaults(), "ControlPassword"), first);
    }
};

QTEST_GUILESS_MAIN(TestDefaultHash)
#include "tst_defaulthash.moc"
