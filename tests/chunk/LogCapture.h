// Collects the log lines the parsers write, through the log library's filter.
#pragma once

#include "Pellor.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>
#include <QThread>

// Gathers log lines in static storage shared by all instances, guarded by one mutex because the
// log library may call the filter from another thread. Constructing an object empties the storage
// and installs the filter, destroying it removes the filter, so only one should live at a time. A
// test logs, then calls take() to collect the lines.
class LogCapture {
public:
    LogCapture()
    {
        static bool started = (InitLogModule(), setLogLevel(4), true);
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
        // Rises with every call, so a marker that arrives late from an earlier call is not
        // mistaken for this one.
        static int serial = 0;
        const QString marker = QStringLiteral("chunk-test-marker-%1").arg(++serial);
        LogPrint(PELLOR_LEVEL_ERROR, "test", 0, "test", "%s", marker.toUtf8().constData());
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            {
                // Locked anew for each poll; holding it while sleeping would block the filter that
                // delivers the marker.
                QMutexLocker l(&mutex());
                for (int i = 0; i < lines().size(); ++i) {
                    if (lines()[i].contains(marker)) {
                        QStringList out = lines().mid(0, i);
                        lines().clear();
                        return out;
                    }
                }
            }
            QThread::msleep(1);
        }
        return QStringList() << QStringLiteral("log marker never arrived");
    }

    static int countContaining(const QStringList& lines, const QString& text)
    {
        int n = 0;
        for (const QString& l : lines)
            n += l.contains(text) ? 1 : 0;
        return n;
    }

private:
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static void filter(int, const char* line, int length)
    {
        QMutexLocker l(&mutex());
        lines().append(QString::fromUtf8(line, length));
    }
};
