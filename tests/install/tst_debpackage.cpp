// The Debian package built from this build tree, taken apart without dpkg's database:
// its control fields and scripts, every file of the program folder in it with root as
// owner, the desktop entries of Tavrin and Wendax, its documentation, lintian's verdict;
// unpacked into a scratch root, its postinst run there gives the two port programs their
// capability, and the copy runs as a normal user without writing into its folder.
// `cmake --install` lays out the same folder under any prefix, and writes no file of
// the package there.
#include "ProgramInstall.h"
#include "Screens.h"
#include "Unprivileged.h"

#include "FindTool.h"
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using testprogram::readBytes;
using testprogram::readLogs;
using testprogram::snapshot;

namespace {

const QString kPrefix = QStringLiteral(TAVRIN_PACKAGE_PREFIX);
const QStringList kPortPrograms{QStringLiteral("TavrinFtpServer"), QStringLiteral("TavrinTftpBind")};

struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
        int timeoutMs = 600000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000)) {
        r.err = program + QStringLiteral(" did not start");
        return r;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(10000);
        r.err = program + QStringLiteral(" did not finish");
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

bool isElf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("\x7f" "ELF");
}

// Files below `folder`, relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

// The package names of a control field ("a (>= 1), b | c"): each group's alternatives.
QList<QStringList> dependencyGroups(const QString& field)
{
    QList<QStringList> groups;
    for (const QString& group : field.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList names;
        for (QString alternative : group.split(QLatin1Char('|'))) {
            alternative = alternative.trimmed();
            names << alternative.section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
        }
        groups << names;
    }
    return groups;
}

bool installedHere(const QString& package)
{
    const Run r = run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), package});
    return r.code == 0 && r.out.endsWith(QLatin1String("installed"));
}

} // namespace

class TestDebPackage : public QObject {
    Q_OBJECT

    // Below /tmp and open to every user: the unpacked copy runs as another user.
    std::unique_ptr<QTemporaryDir> m_scratch;
    QString m_deb;
    QString m_control; // dpkg-deb -e
    QString m_root;    // dpkg-deb -x
    QString program() const { return m_root + kPrefix; }

    QString field(const QString& name) const
    {
        return run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_deb, name}).out.trimmed();
    }

private slots:
    void initTestCase()
    {
        for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "dpkg-query"})
            if (!testsupport::haveTool(QLatin1String(tool)))
                QSKIP(qPrintable(QStringLiteral("%1 is missing (package dpkg-dev)").arg(QLatin1String(tool))));
        m_scratch = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/tavrin-package-XXXXXX"));
        QVERIFY(m_scratch->isValid());
        QVERIFY(::chmod(QFile::encodeName(m_scratch->path()).constData(), 0755) == 0);

        // The package, from what the build tree holds now.
        const QString out = m_scratch->filePath("pkg");
        QElapsedTimer timer;
        timer.start();
        const Run made = run(QStringLiteral(TAVRIN_CPACK),
                             {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                              QStringLiteral(TAVRIN_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out});
        QVERIFY2(made.code == 0, qPrintable(made.out + made.err));
        qInfo("package built in %.1f s", timer.elapsed() / 1000.0);
        const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        m_deb = out + QLatin1Char('/') + debs.first();

        m_control = m_scratch->filePath("control");
        m_root = m_scratch->filePath("root");
        const Run control = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), m_deb, m_control});
        QVERIFY2(control.code == 0, qPrintable(control.err));
        const Run unpacked = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root});
        QVERIFY2(unpacked.code == 0, qPrintable(unpacked.err));
        // The scratch root's own folders as dpkg would leave them: root's, open to all.
        for (QString dir = program(); dir.size() >= m_root.size(); dir = QFileInfo(dir).path())
            QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0755) == 0);
    }

    void cleanupTestCase() { m_scratch.reset(); }

    void controlFields()
    {
        QCOMPARE(field("Package"), QStringLiteral("tavrin"));
        QCOMPARE(field("Version"), QStringLiteral(TAVRIN_PACKAGE_VERSION));
        QCOMPARE(field("Architecture"), run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed());

        // Every library the programs link (dpkg-shlibdeps), and what they run or load.
        const QList<QStringList> depends = dependencyGroups(field("Depends"));
        QStringList first;
        for (const QStringList& group : depends)
            first << group.first();
        for (const char* needed : {"libc6", "libqt5core5a", "libqt5widgets5", "libqt5network5", "libaravis-0.8-0",
                                   "python3", "python3-pyftpdlib", "libqt5svg5", "libcap2-bin"})
            QVERIFY2(first.contains(QLatin1String(needed)), qPrintable(QLatin1String(needed) + " not in " + first.join(", ")));
        // Real package names: each group is met on this machine, where the programs run.
        const QList<QStringList> recommends = dependencyGroups(field("Recommends"));
        for (const QList<QStringList>& list : {depends, recommends})
            for (const QStringList& group : list)
                QVERIFY2(std::any_of(group.begin(), group.end(), installedHere), qPrintable(group.join(" | ")));
        QVERIFY(dependencyGroups(field("Recommends")).contains(QStringList{QStringLiteral("xdg-utils")}));
        QCOMPARE(field("Suggests"), QStringLiteral("chrony"));
    }

    void postinstScript()
    {
        const QString postinst = m_control + QStringLiteral("/postinst");
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(postinst).constData(), &st) == 0 && S_ISREG(st.st_mode));
        QCOMPARE(st.st_mode & 07777, mode_t(0755));
        const Run syntax = run(QStringLiteral("sh"), {QStringLiteral("-n"), postinst});
        QVERIFY2(syntax.code == 0, qPrintable(syntax.err));
        // The package has no other maintainer script: nothing else runs as root.
        QStringList scripts = QDir(m_control).entryList(QDir::Files);
        scripts.removeAll(QStringLiteral("control"));
        scripts.removeAll(QStringLiteral("md5sums"));
        QCOMPARE(scripts, QStringList{QStringLiteral("postinst")});
    }

    // The package holds the program folder as the build makes it: every program and
    // library, the run-time tree, the FTP server script; nothing else, all root's and
    // writable by root alone.
    void contents()
    {
        const Run listed = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_deb});
        QVERIFY2(listed.code == 0, qPrintable(listed.err));
        const QRegularExpression line(QStringLiteral("^(\\S+)\\s+(\\S+)\\s+\\d+\\s+\\S+\\s+\\S+\\s+\\./(.*)$"));
        QMap<QString, QString> modes;
        for (const QString& text : listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = line.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(text));
            QCOMPARE(m.captured(2), QStringLiteral("root/root"));
            const QString mode = m.captured(1);
            QVERIFY2(mode.at(5) != QLatin1Char('w') && mode.at(8) != QLatin1Char('w'), qPrintable(text));
            if (!mode.startsWith(QLatin1Char('d')))
                modes.insert(QLatin1Char('/') + m.captured(3), mode);
        }

        QMap<QString, QString> expected;
        const QString folder = kPrefix + QLatin1Char('/');
        const QDir bin(QStringLiteral(TAVRIN_PROGRAM_DIR));
        for (const QFileInfo& f : bin.entryInfoList(QDir::Files)) {
            // The display library's demo is a developer's tool.
            if (isElf(f.filePath()) && f.fileName() != QLatin1String("vistrel_demo"))
                expected.insert(folder + f.fileName(), f.fileName().endsWith(QLatin1String(".so"))
                                                           ? QStringLiteral("-rw-r--r--") : QStringLiteral("-rwxr-xr-x"));
        }
        expected.insert(folder + QStringLiteral("TavrinFtpServer.py"), QStringLiteral("-rw-r--r--"));
        for (const QString& f : filesBelow(QStringLiteral(TAVRIN_SOURCE_DIR "/resources")))
            expected.insert(folder + f, QStringLiteral("-rw-r--r--"));
        for (const QString& f : filesBelow(bin.filePath(QStringLiteral("Language"))))
            expected.insert(folder + QStringLiteral("Language/") + f, QStringLiteral("-rw-r--r--"));
        for (const char* name : {"tavrin", "wendax"}) {
            expected.insert(QStringLiteral("/usr/share/applications/%1.desktop").arg(QLatin1String(name)), QStringLiteral("-rw-r--r--"));
            expected.insert(QStringLiteral("/usr/share/icons/hicolor/scalable/apps/%1.svg").arg(QLatin1String(name)),
                            QStringLiteral("-rw-r--r--"));
        }
        for (const char* name : {"README.md", "copyright", "changelog.gz"})
            expected.insert(QStringLiteral("/usr/share/doc/tavrin/") + QLatin1String(name), QStringLiteral("-rw-r--r--"));
        expected.insert(QStringLiteral("/usr/share/lintian/overrides/tavrin"), QStringLiteral("-rw-r--r--"));
        for (const char* name : {"Tavrin", "Wendax", "Spindal", "ostrakam-tool", "TavrinFtpServer", "TavrinTftpBind",
                                 "libTavrinCore.so", "libostrakam_gige.so", "Conf/Ostrakam/ostrakam-sim.json",
                                 "Conf/config.ini", "Skins/Default/style.qss", "Language/chinese/tavrin_zh.qm",
                                 "Documentations/eng"})
            QVERIFY2(expected.contains(folder + QLatin1String(name))
                         || !filesBelow(QStringLiteral(TAVRIN_SOURCE_DIR "/resources/") + QLatin1String(name)).isEmpty(),
                     name);

        QStringList missing, extra, wrongMode;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            if (!modes.contains(it.key()))
                missing << it.key();
            else if (modes.value(it.key()) != it.value())
                wrongMode << it.key() + QLatin1Char(' ') + modes.value(it.key());
        }
        for (auto it = modes.cbegin(); it != modes.cend(); ++it)
            if (!expected.contains(it.key()))
                extra << it.key();
        QVERIFY2(missing.isEmpty(), qPrintable("missing: " + missing.join(' ')));
        QVERIFY2(extra.isEmpty(), qPrintable("not expected: " + extra.join(' ')));
        QVERIFY2(wrongMode.isEmpty(), qPrintable("mode: " + wrongMode.join(' ')));
    }

    // Tavrin's and Wendax's entries start the programs in the package's folder and
    // validate; their icons draw (pictures of them for a person to look at).
    void desktopEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("binary");
        QTest::newRow("Tavrin") << "tavrin" << "Tavrin";
        QTest::newRow("Wendax") << "wendax" << "Wendax";
    }

    void desktopEntries()
    {
        QFETCH(QString, name);
        QFETCH(QString, binary);
        const QString path = m_root + QStringLiteral("/usr/share/applications/%1.desktop").arg(name);
        const QString entry = QString::fromUtf8(readBytes(path));
        QVERIFY2(entry.startsWith(QLatin1String("[Desktop Entry]\n")), qPrintable(entry));
        QVERIFY2(entry.contains(QStringLiteral("\nExec=\"%1/%2\"\n").arg(kPrefix, binary)), qPrintable(entry));
        QVERIFY(entry.contains(QStringLiteral("\nName=%1\n").arg(binary)));
        QVERIFY(entry.contains(QStringLiteral("\nIcon=%1\n").arg(name)));
        QVERIFY(entry.contains(QLatin1String("\nType=Application\n")));
        QVERIFY(QFileInfo(program() + QLatin1Char('/') + binary).isExecutable());
        const QString validate = testsupport::findTool(QStringLiteral("desktop-file-validate"));
        if (validate.isEmpty())
            QSKIP("desktop-file-validate is missing (package desktop-file-utils)");
        const Run r = run(validate, {path});
        QVERIFY2(r.code == 0 && r.out.trimmed().isEmpty(), qPrintable(r.out + r.err));
        QSvgRenderer icon(m_root + QStringLiteral("/usr/share/icons/hicolor/scalable/apps/%1.svg").arg(name));
        QVERIFY(icon.isValid());
        QImage image(128, 128, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        icon.render(&painter);
        painter.end();
        QDir().mkpath(testsupport::screensFolder());
        QVERIFY(image.save(testsupport::screensFolder() + QStringLiteral("/%1-desktop-icon.png").arg(name)));
    }

    // The documentation as Debian keeps it, the debug symbols in a package of their own,
    // and lintian finds no error in the package (its programs stripped, a copyright file,
    // a changelog, a valid maintainer).
    void documentationAndLintian()
    {
        const QStringList ddebs = QFileInfo(m_deb).dir().entryList({QStringLiteral("*.ddeb")}, QDir::Files);
        QCOMPARE(ddebs.size(), 1);
        const QString ddeb = QFileInfo(m_deb).dir().filePath(ddebs.first());
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), ddeb, QStringLiteral("Package")}).out.trimmed(),
                 QStringLiteral("tavrin-dbgsym"));
        QVERIFY(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), ddeb}).out.contains(QLatin1String("/usr/lib/debug/.build-id/")));

        const QString doc = m_root + QStringLiteral("/usr/share/doc/tavrin/");
        QCOMPARE(readBytes(doc + QStringLiteral("README.md")), readBytes(QStringLiteral(TAVRIN_SOURCE_DIR "/README.md")));
        QVERIFY(readBytes(doc + QStringLiteral("copyright")).startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
        const Run changelog = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), doc + QStringLiteral("changelog.gz")});
        QVERIFY2(changelog.code == 0, qPrintable(changelog.err));
        QVERIFY2(changelog.out.startsWith(QStringLiteral("tavrin (%1) ").arg(QStringLiteral(TAVRIN_PACKAGE_VERSION))),
                 qPrintable(changelog.out));
        QVERIFY2(changelog.out.contains(QStringLiteral(" -- %1  ").arg(field("Maintainer"))), qPrintable(changelog.out));

        const QString lintian = testsupport::findTool(QStringLiteral("lintian"));
        if (lintian.isEmpty())
            QSKIP("lintian is missing (package lintian)");
        // Its scratch files in a folder of the test's own (it leaves some behind).
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString tmp = m_scratch->filePath(QStringLiteral("lintian-tmp"));
        QVERIFY(QDir().mkpath(tmp));
        env.insert(QStringLiteral("TMPDIR"), tmp);
        const Run r = run(lintian, {QStringLiteral("--tag-display-limit"), QStringLiteral("0"), m_deb}, env);
        QStringList errors;
        for (const QString& line : r.out.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("E: ")))
                errors << line;
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        if (!r.out.trimmed().isEmpty())
            qInfo("lintian: %s", qPrintable(r.out.trimmed()));
    }

    // The postinst run on the unpacked copy (DPKG_ROOT) gives the two port programs their
    // capability and nothing else one; then the copy runs as a normal user.
    void installedCopyRunsAsUser()
    {
        if (!testsupport::runningAsRoot())
            QSKIP("needs root: file capabilities, and a program folder owned by root run as another user");
        QString why;
        const QStringList asUser = testsupport::unprivilegedPrefix(&why);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DPKG_ROOT"), m_root);
        const Run post = run(QStringLiteral("sh"), {m_control + QStringLiteral("/postinst"), QStringLiteral("configure"),
                                                     QString()}, env);
        QVERIFY2(post.code == 0, qPrintable(post.err));
        QVERIFY2(post.err.isEmpty(), qPrintable(post.err));
        for (const QFileInfo& f : QDir(program()).entryInfoList(QDir::Files)) {
            if (!isElf(f.filePath()))
                continue;
            QCOMPARE(testsupport::hasPortCapability(f.filePath()), kPortPrograms.contains(f.fileName()));
            QCOMPARE(f.ownerId(), 0u);
        }

        // Tavrin as a normal user, offscreen, with one simulated reader: it comes up, quits
        // on SIGTERM with 0, and its folder is as the package left it.
        testsupport::UserFolder home;
        QVERIFY(home.ok());
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("runtime")) && home.giveToUser(QStringLiteral("runtime")));
        QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QStringList before = snapshot(program());
        QProcess p;
        QProcessEnvironment user = QProcessEnvironment::systemEnvironment();
        user.insert(QStringLiteral("HOME"), home.path());
        user.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        user.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
        user.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
        user.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        user.insert(QStringLiteral("OSTRAKAM_SIMULATED_CAMERAS"), QStringLiteral("1"));
        user.remove(QStringLiteral("LD_LIBRARY_PATH"));
        p.setProcessEnvironment(user);
        p.setWorkingDirectory(home.path());
        p.start(asUser.isEmpty() ? program() + QStringLiteral("/Tavrin") : asUser.first(),
                asUser.isEmpty() ? QStringList() : asUser.mid(1) << program() + QStringLiteral("/Tavrin"));
        QVERIFY(p.waitForStarted(10000));
        testprogram::StopOnExit stop{p};
        const QString logs = home.path() + QStringLiteral("/.local/share/Tavrin/Log");
        // The window is made once the version line is logged; the quit handlers are in place by then.
        QTRY_VERIFY2_WITH_TIMEOUT(readLogs(logs).contains(QLatin1String("Tavrin Version :")) || p.state() == QProcess::NotRunning,
                                  qPrintable(readLogs(logs)), 60000);
        QCOMPARE(p.state(), QProcess::Running);
        QVERIFY(::kill(pid_t(p.processId()), SIGTERM) == 0);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 0, qPrintable(err));
        const QString log = readLogs(logs);
        QVERIFY2(!log.contains(QLatin1String("incomplete installation")), qPrintable(log));
        // The reader's description was found in the installed Conf.
        QVERIFY2(!err.contains(QLatin1String("not loaded")), qPrintable(err));
        QCOMPARE(snapshot(program()), before);

        // The camera tool lists the reader from the installed descriptions.
        const Run tool = run(asUser.first(), asUser.mid(1) << program() + QStringLiteral("/ostrakam-tool")
                                                           << QStringLiteral("list"), user, 60000);
        QVERIFY2(tool.code == 0 && tool.out.contains(QLatin1String("SIM")), qPrintable(tool.out + tool.err));
        QCOMPARE(snapshot(program()), before);
    }

    // `cmake --install` under another prefix (DESTDIR staged): the same folder, no file
    // at a path the package holds, and desktop entries of its own that name the
    // programs there, quoted for the desktop, and validate.
    void installUnderPrefix()
    {
        const QString prefix = m_scratch->filePath(QStringLiteral("my $tavrin%"));
        const QString stage = m_scratch->filePath(QStringLiteral("stage"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DESTDIR"), stage);
        // The install writes its manifest (and may make an empty install folder) in the
        // build folder: what it made there is removed again.
        QStringList made;
        for (const char* name : {"install_manifest.txt", "install"}) {
            const QString path = QStringLiteral(TAVRIN_BUILD_DIR "/") + QLatin1String(name);
            if (!QFileInfo::exists(path))
                made << path;
        }
        const auto removeMade = qScopeGuard([made] {
            for (const QString& path : made)
                QFileInfo(path).isDir() ? void(QDir().rmdir(path)) : void(QFile::remove(path));
        });
        const Run installed = run(QStringLiteral(TAVRIN_CMAKE), {QStringLiteral("--install"), QStringLiteral(TAVRIN_BUILD_DIR),
                                                                  QStringLiteral("--prefix"), prefix}, env);
        QVERIFY2(installed.code == 0, qPrintable(installed.out + installed.err));
        QStringList packaged = filesBelow(program());
        QStringList laid = filesBelow(stage + prefix);
        packaged.sort();
        laid.sort();
        QCOMPARE(laid, packaged);
        for (const QString& name : kPortPrograms)
            QVERIFY(!testsupport::hasPortCapability(stage + prefix + QLatin1Char('/') + name)); // staged: none

        // What an install by root there would write outside its folder: none of it the package's.
        QStringList outside;
        for (const QString& f : filesBelow(stage))
            if (!(QLatin1Char('/') + f).startsWith(prefix + QLatin1Char('/')))
                outside << QLatin1Char('/') + f;
        QVERIFY(!outside.isEmpty());
        QStringList clash;
        for (const QString& f : outside)
            if (QFileInfo::exists(m_root + f))
                clash << f;
        QVERIFY2(clash.isEmpty(), qPrintable("files of the package: " + clash.join(' ')));

        const QString validate = testsupport::findTool(QStringLiteral("desktop-file-validate"));
        const QString exec = QStringLiteral("\"") + QString(prefix).replace(QLatin1Char('$'), QLatin1String("\\\\$")).replace(QLatin1Char('%'), QLatin1String("%%"));
        for (const QString& binary : {QStringLiteral("Tavrin"), QStringLiteral("Wendax")}) {
            const QString pattern = binary.toLower() + QStringLiteral("-*.desktop");
            const QStringList entries = QDir(stage + QStringLiteral("/usr/share/applications")).entryList({pattern}, QDir::Files);
            QCOMPARE(entries.size(), 1);
            const QString path = stage + QStringLiteral("/usr/share/applications/") + entries.first();
            const QString entry = QString::fromUtf8(readBytes(path));
            QVERIFY2(entry.contains(QStringLiteral("\nExec=") + exec + QLatin1Char('/') + binary + QStringLiteral("\"\n")),
                     qPrintable(entry + " / " + exec));
            QVERIFY2(entry.contains(QStringLiteral("\nName=%1 (%2)\n").arg(binary, prefix)), qPrintable(entry));
            const QString icon = QFileInfo(entries.first()).completeBaseName();
            QVERIFY2(entry.contains(QStringLiteral("\nIcon=") + icon + QLatin1Char('\n')), qPrintable(entry));
            QVERIFY(QFileInfo(stage + QStringLiteral("/usr/share/icons/hicolor/scalable/apps/") + icon + QStringLiteral(".svg")).isFile());
            if (!validate.isEmpty()) {
                const Run r = run(validate, {path});
                QVERIFY2(r.code == 0 && r.out.trimmed().isEmpty(), qPrintable(r.out + r.err));
            }
        }
    }
};

QTEST_MAIN(TestDebPackage)
#include "tst_debpackage.moc"
