// Process-wide carrier of the property-update notice (the name of a command that
// changed many features, such as "AutoTune") to camera devices and pages.
#pragma once

#include <QObject>
#include <QString>

class CLumoEventCenter : public QObject {
    Q_OBJECT
public:
    static CLumoEventCenter* instance();

signals:
    void eventUpdataProperty(QString name);

private:
    CLumoEventCenter() = default;
};
