#include "Utils/TimeService/TimeService.h"

#include "Utils/ChildProcess.h"

#include "Pellor.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QSettings>

namespace tavrin {

namespace {
const char* const kEnabled = "TimeProviders/NtpServer/Enabled";
constexpr int kMaxStoreBytes = 64 * 1024;

QMutex& backendLock()
{
    static QMutex lock;
    return lock;
}

std::unique_ptr<STimeServiceBackend>& backendSlot()
{
    static std::unique_ptr<STimeServiceBackend> slot;
    return slot;
}

STimeServiceBackend currentBackend()
{
    QMutexLocker locker(&backendLock());
    if (!backendSlot())
        backendSlot().reset(new STimeServiceBackend(STimeServiceBackend::system()));
    return *backendSlot();
}

// Whether every value of `wanted` reads back equal (compared as text).
bool stuck(ITimeSettingsStore& store, const QMap<QString, QVariant>& wanted)
{
    const QMap<QString, QVariant> stored = store.read();
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        if (!stored.contains(it.key()) || stored.value(it.key()).toString() != it.value().toString())
            return false;
    return true;
}

int systemctl(const STimeServiceBackend& b, const QString& verb)
{
    if (!b.runner)
        return -1;
    QStringList args;
    if (verb == QLatin1String("is-active"))
        args << verb << QStringLiteral("--quiet") << b.unit;
    else
        args << verb << b.unit;
    return b.runner->run(QStringLiteral("systemctl"), args, b.commandTimeoutMs);
}
} // namespace

int ProcessCommandRunner::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    // Started and waited for on a launcher thread, never forked from the caller's.
    const tavrin::SChildResult r = tavrin::runProcessAndWait(program, arguments, timeoutMs, tavrin::RunMergeErrors);
    if (!r.started)
        return -1;
    if (!r.finished) {
        LOG_ERROR("%s did not end within %d ms", program.toLocal8Bit().constData(), timeoutMs);
        return -1;
    }
    return r.exitCode;
}

QStringList ChronyDropInStore::servingLines()
{
    return {QStringLiteral("allow"), QStringLiteral("local stratum 10")};
}

QByteArray ChronyDropInStore::render(const QMap<QString, QVariant>& values)
{
    QByteArray text = "# Written by Tavrin: the PC as NTP server for its cameras.\n";
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Names and values are ours; keep each on one line all the same.
        QString line = it.key() + QLatin1Char('=') + it.value().toString();
        line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        text += "# " + line.toUtf8() + '\n';
    }
    if (values.value(QLatin1String(kEnabled)).toInt() == 1)
        for (const QString& l : servingLines())
            text += l.toUtf8() + '\n';
    return text;
}

QMap<QString, QVariant> ChronyDropInStore::read()
{
    QMap<QString, QVariant> out;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray text = file.read(kMaxStoreBytes);
    for (const QByteArray& raw : text.split('\n')) {
        if (!raw.startsWith("# "))
            continue;
        const QString line = QString::fromUtf8(raw.mid(2)).trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.contains(QLatin1Char(' ')) && line.indexOf(QLatin1Char(' ')) < eq)
            continue;
        out.insert(line.left(eq), line.mid(eq + 1));
    }
    return out;
}

bool ChronyDropInStore::write(const QMap<QString, QVariant>& values)
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    const QByteArray text = render(values);
    if (file.write(text) != text.size())
        return false;
    return file.commit();
}

STimeServiceBackend STimeServiceBackend::system()
{
    STimeServiceBackend b;
    QSettings ini(QStringLiteral("Conf/config.ini"), QSettings::IniFormat);
    const QString unit = ini.value(QStringLiteral("TimeService/Unit")).toString().trimmed();
    // A unit name, not an option or a path.
    if (!unit.isEmpty() && !unit.startsWith(QLatin1Char('-')) && !unit.contains(QLatin1Char('/')))
        b.unit = unit;
    QString dropIn = ini.value(QStringLiteral("TimeService/DropInFile")).toString().trimmed();
    if (dropIn.isEmpty())
        dropIn = defaultChronyDropInPath();
    b.runner = std::make_shared<ProcessCommandRunner>();
    b.store = std::make_shared<ChronyDropInStore>(dropIn);
    return b;
}

STimeServiceBackend setTimeServiceBackend(const STimeServiceBackend& backend)
{
    QMutexLocker locker(&backendLock());
    STimeServiceBackend previous = backendSlot() ? *backendSlot() : STimeServiceBackend::system();
    backendSlot().reset(new STimeServiceBackend(backend));
    return previous;
}

QMap<QString, QVariant> ntpServerValues()
{
    return {{QStringLiteral("Parameters/Type"), QStringLiteral("NTP")},
            {QStringLiteral("Config/AnnounceFlags"), 5},
            {QLatin1String(kEnabled), 1},
            {QStringLiteral("Start"), 2},
            {QStringLiteral("DelayedAutostart"), 1}};
}

} // namespace tavrin

using namespace tavrin;

bool isW32TimeRunning()
{
    return systemctl(currentBackend(), QStringLiteral("is-active")) == 0;
}

bool enableW32TimeNtpServer()
{
    const STimeServiceBackend b = currentBackend();
    if (!b.store)
        return false;
    QMap<QString, QVariant> values = b.store->read();
    const QMap<QString, QVariant> wanted = ntpServerValues();
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        values.insert(it.key(), it.value());
    if (!b.store->write(values) || !stuck(*b.store, wanted)) {
        LOG_ERROR("the NTP server settings could not be stored");
        return false;
    }
    systemctl(b, QStringLiteral("stop"));
    return systemctl(b, QStringLiteral("start")) == 0;
}

bool disableW32TimeNtpServer()
{
    const STimeServiceBackend b = currentBackend();
    if (!b.store)
        return false;
    QMap<QString, QVariant> values = b.store->read();
    values.insert(QLatin1String(kEnabled), 0);
    if (!b.store->write(values) || !stuck(*b.store, {{QLatin1String(kEnabled), 0}})) {
        LOG_ERROR("the NTP server switch could not be stored");
        return false;
    }
    return systemctl(b, QStringLiteral("stop")) == 0;
}
