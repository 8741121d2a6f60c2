// What a page description file ("./Conf/*.ui", JSON) says for one camera: the
// section of the camera's generation, its group order, and the members of each
// group, from "General" and then the section of the camera's model (a model
// entry replaces a general one of the same name).
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

struct SGridEntry {
    QString entry;
    int x = 0;
    int y = 0;
};

struct SPageDescription {
    QStringList groupOrder;
    QMap<QString, QStringList> groups;       // list pages: group -> feature names
    QMap<QString, QVector<SGridEntry>> grid; // grid pages: group -> entries and their cells
};

namespace PageDescription {

// The generation section name for a device version code ("V1.2", "V1.3", "V1.4"), or empty.
QString sectionForVersion(int versionCode);

// False when the text is not JSON. The model section is the first key (in
// ascending order) of the generation section that contains `identification`.
bool parse(const QByteArray& text, int versionCode, const QString& identification, SPageDescription& out);

} // namespace PageDescription
