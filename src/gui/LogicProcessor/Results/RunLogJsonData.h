// The camera's run-log map table: display names of run-log items and of the
// values of enumerated items, in English and Chinese.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

// Largest run-log map table decoded (the block transfer allows 64 MiB): a reader's
// table is some tens of KiB.
constexpr int kRunLogMaxTableBytes = 4 * 1024 * 1024;

class CRunLogJsonData : public QObject {
public:
    explicit CRunLogJsonData(QObject* parent = nullptr);

    bool setData(const QByteArray& json);
    // 2 enumerated item, 1 plain item, 0 unknown key.
    int getItemType(const QString& key) const;
    bool getItemName(const QString& key, QString& text) const;
    bool getEnumText(const QString& key, int value, QString& itemText, QString& valueText) const;

    // false: English texts; true: Chinese texts.
    bool m_bChinese = false;

private:
    using Texts = QPair<QString, QString>; // English, Chinese
    struct EnumItem {
        QString english;
        QString chinese;
        QMap<QString, Texts> values; // "key/value" -> texts
    };

    QMap<QString, Texts> m_items;
    QMap<QString, EnumItem> m_enumItems;
};
