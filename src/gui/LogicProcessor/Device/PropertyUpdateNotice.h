// The property-update notice as camera devices follow it: the name of a command that
// changed many features ("AutoTune"). The program sends it through CLumoEventCenter
// (LogicProcessor/Acquisition), which passes each one on here.
#pragma once

#include <QObject>
#include <QString>

class CPropertyUpdateNotice : public QObject {
    Q_OBJECT
public:
    static CPropertyUpdateNotice* instance();

signals:
    // Emitted on the sender's thread: receivers on other threads connect queued.
    void updated(QString name);

private:
    CPropertyUpdateNotice() = default;
};
