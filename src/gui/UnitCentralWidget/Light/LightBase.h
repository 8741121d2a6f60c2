// The camera's LED package: a ZIP archive with the light panel's picture, one lit
// and one hover picture per light group and a JSON description. Extracted below
// "./Picture/<camera IP>/".
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

struct SLightGroup {
    QRect rect; // on the background picture, right and bottom inclusive
    QString name;
    QString imgHover;
    QString imgSelected;
};

class CLightBase {
public:
    // Unpacks the package from memory within CBoundedZip's default limits (a real
    // package holds a JSON description and a few pictures of the panel, well under
    // 1 MiB each). Readers unpack one at a time: a reader's folder is removed and
    // written again whole.
    void setData(const QByteArray& package, const QString& folder);
    void clearFiles();

    QString backgroundImage() const { return m_background; }
    QVector<SLightGroup> lightGroups() const { return m_groups; }
    QStringList itemList() const { return m_items; }
    int backgroundWidth() const { return m_width; }
    int backgroundHeight() const { return m_height; }
    QString folder() const { return m_folder; }
    // Why the last package was refused; empty when it was taken.
    QString error() const { return m_error; }

    // A folder name the package may use: a dotted IPv4 address text.
    static bool isFolderName(const QString& folder);
    // "./Picture", or "Picture" below the user's data folder when the program folder
    // is not writable.
    static QString pictureRoot();
    // A picture name inside the folder: relative, without "..".
    static bool isSafeEntry(const QString& name);

private:
    bool extract(const QByteArray& package, const QString& target);
    void parse(const QByteArray& text);

    QString m_background;
    QString m_folder;
    QString m_error;
    QVector<SLightGroup> m_groups;
    QStringList m_items;
    int m_width = 200;
    int m_height = 200;
};
