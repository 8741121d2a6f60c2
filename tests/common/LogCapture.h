// Collects log lines through the log library's filter, for tests that check what was logged.
#pragma once

#include "Pellor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <atomic>

class LogCapture {
public:
    LogCapture()
    {
        static bool started = (QDir().mkpath(QStringLiteral("Log")), InitLogModule(), setLogLevel(4), true);
        Q_UNUSED(started);
        clear();
        RegisterLogFilter(&LogCapture::filter);
    }
    ~LogCapture() { RegisterLogFilter(nullptr); }

    void clear()
    {
        QMutexLocker l(&mutex());
        lines().clear();
    }

    // Every line logged before this call, once the writer has passed a marker.
    QStringList take()
    {
        static std::atomic<int> serial{0};
        const QString marker = QStringLiteral("log-capture-marker-%1").arg(++serial);
        LogPrint(PELLOR_LEVEL_ERROR, "test", 0, "test", "%s", marker.toUtf8().constData());
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            {
                QMutexLocker l(&mutex());
                for (int i = 0; i < lines().size(); ++i) {
                    if (lines()[i].contains(marker)) {
                        // Lines after the marker (another thread's) wait for the next take.
                        QStringList out = lines().mid(0, i);
                        lines().erase(lines().begin(), lines().begin() + i + 1);
                        return out;
                    }
                }
            }
            QThread::msleep(1);
        }
        return QStringList() << QStringLiteral("log marker never arrived");
    }

    // Whether a record ends in `text` after its source and function: "[file line function] text".
    static bool hasRecord(const QStringList& lines, const QString& function, const QString& text)
    {
        const QString tail = QLatin1Char(' ') + function + QStringLiteral("] ") + text;
        for (QString l : lines) {
            while (l.endsWith(QLatin1Char('\n')))
                l.chop(1);
            if (l.endsWith(tail) || l.endsWith(tail + QLatin1Char(' ')))
                return true;
        }
        return false;
    }

    // Tagged records ("[ERROR] ...", "[WARN] ...") logged under `function`.
    static int taggedLines(const QStringList& lines, const QString& function)
    {
        return countContaining(lines, QLatin1Char(' ') + function + QStringLiteral("] ["));
    }

    static int countContaining(const QStringList& lines, const QString& text)
    {
        int n = 0;
        for (const QString& l : lines)
            n += l.contains(text) ? 1 : 0;
        return n;
    }

private:
    // Never destroyed: the log writer may still call the filter while the
    // process exits.
    static QMutex& mutex()
    {
        static QMutex* m = new QMutex;
        return *m;
    }
    static QStringList& lines()
    {
        static QStringList* l = new QStringList;
        return *l;
    }
    static void filter(int, const char* line, int length)
    {
        QMutexLocker l(&mutex());
        lines().append(QString::fromUtf8(line, length));
    }
};
