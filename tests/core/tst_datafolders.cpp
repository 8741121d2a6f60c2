// Where run-time files go: beside the program while its folder is writable,
// else below the user's data folder, read there first and from the shipped copy
// second.
#include "Unprivileged.h"
#include "Utils/DataFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestDataFolders : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{QStringLiteral("/tmp/tavrin-datafolders-XXXXXX")};
    QString path(const QString& sub) const { return m_dir.path() + "/" + sub; }

private slots:
    // Every user may enter, so that a normal user meets only the folders' own modes.
    void initTestCase()
    {
        QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                        | QFile::ReadOther | QFile::ExeOther));
    }

    void cleanup() { tavrin::setDataFolders(QString(), QString()); }

    void undecidedPathsAreTheNames()
    {
        tavrin::setDataFolders(QString(), QString());
        QVERIFY(!tavrin::dataInUserFolder());
        QCOMPARE(tavrin::dataFilePath("Conf/collect.json"), QStringLiteral("Conf/collect.json"));
        QCOMPARE(tavrin::dataFileToRead("Conf/collect.json"), QStringLiteral("Conf/collect.json"));
        QCOMPARE(tavrin::seededDataFilePath("Conf/config.ini"), QStringLiteral("Conf/config.ini"));
    }

    void writableProgramFolderKeepsFilesBesideIt()
    {
        QVERIFY(QDir().mkpath(path("prog/Conf")));
        QVERIFY(!tavrin::decideDataFolders(path("prog"), path("user")));
        QCOMPARE(tavrin::dataFilePath("Picture"), QStringLiteral("Picture"));
    }

    // Run as a normal user, the program folder is read-only for it.
    void readOnlyProgramFolderSendsFilesToTheUser()
    {
        QVERIFY(QDir().mkpath(path("ro/Conf")));
        QVERIFY(writeFile(path("ro/Conf/config.ini"), "[Keep]\nShipped=1\n"));
        QVERIFY(writeFile(path("ro/Conf/collect.json"), "{\"shipped\":[]}"));
        for (const char* folder : {"ro/Conf", "ro"})
            QVERIFY(QFile::setPermissions(path(folder), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                                            | QFile::ExeOther));
        bool user = false;
        {
            testsupport::UnprivilegedScope scope;
            QVERIFY(scope.ok());
            user = tavrin::decideDataFolders(path("ro"), path("user"));
        }
        for (const char* folder : {"ro", "ro/Conf"})
            QFile::setPermissions(path(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!testsupport::runningAsRoot() && !user)
            QSKIP("this user may write a read-only folder");
        QVERIFY(user);
        QCOMPARE(tavrin::dataFolder(), path("user"));
        QCOMPARE(tavrin::dataFilePath("log"), path("user/log"));
        // Read: the shipped copy until the user has one.
        QCOMPARE(tavrin::dataFileToRead("Conf/collect.json"), path("ro/Conf/collect.json"));
        QVERIFY(writeFile(path("user/Conf/collect.json"), "{\"mine\":[]}"));
        QCOMPARE(tavrin::dataFileToRead("Conf/collect.json"), path("user/Conf/collect.json"));
        // A file edited key by key starts as a copy of the shipped one.
        QCOMPARE(tavrin::seededDataFilePath("Conf/config.ini"), path("user/Conf/config.ini"));
        QCOMPARE(readFile(path("user/Conf/config.ini")), QByteArray("[Keep]\nShipped=1\n"));
        QVERIFY(writeFile(path("user/Conf/config.ini"), "[Keep]\nShipped=2\n"));
        QCOMPARE(tavrin::seededDataFilePath("Conf/config.ini"), path("user/Conf/config.ini"));
        QCOMPARE(readFile(path("user/Conf/config.ini")), QByteArray("[Keep]\nShipped=2\n"));
        // Nothing shipped: the user's path, made by the first save.
        QCOMPARE(tavrin::seededDataFilePath("Conf/none.ini"), path("user/Conf/none.ini"));
        QVERIFY(!QFile::exists(path("user/Conf/none.ini")));
    }
};

QTEST_GUILESS_MAIN(TestDataFolders)
#include "tst_datafolders.moc"
