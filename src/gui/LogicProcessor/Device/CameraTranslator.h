// The camera's own language package: display texts of features and entries.
// Read from the GUI and worker threads while a disconnect clears it: every access locks.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QReadWriteLock>
#include <QSharedPointer>
#include <QString>

class CameraTranslator {
public:
    struct Node {
        QString Name;
        QString ToolTip;
        QString Description;
        QString Eng;
    };

    void setData(const QByteArray& json);
    void clear();
    bool hasData() const;
    QString getFeatureText(const QString& feature, bool english) const;
    QString getEnumEntryText(const QString& feature, const QString& entry, bool english) const;

private:
    mutable QReadWriteLock m_lock;
    QMap<QString, QSharedPointer<Node>> m_features;
    QMap<QString, QSharedPointer<Node>> m_entries;
};
