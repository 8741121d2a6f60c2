// The camera's own language package: display texts of features and entries.
#pragma once

#include <QByteArray>
#include <QMap>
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
    QMap<QString, QSharedPointer<Node>> m_features;
    QMap<QString, QSharedPointer<Node>> m_entries;
};
