// A test LED package: a 400*300 background and four 200*150 groups with lit and
// hover pictures, built in memory.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>

#include <QtGui/private/qzipwriter_p.h>

namespace ledpackage {

// Builds an LED package as a zip archive in memory: a desc.json that names the pictures and light
// groups, plus the pictures themselves. One function encodes a plain-coloured PNG, and the other
// calls it for the background and for the two pictures of each group. The file names in the JSON
// and those given to the zip writer are built separately and have to match.
inline QByteArray png(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A package with four groups on a background of `backPic` (empty: no key).
inline QByteArray package(const QString& backPic, const QList<QPair<QString, QByteArray>>& extra = {})
{
    QJsonObject inner;
    inner.insert("Img_bg", "bg.png");
    if (!backPic.isEmpty())
        inner.insert("backPic", backPic);
    QJsonArray groups;
    for (int k = 0; k < 4; ++k) {
        QJsonObject g;
        g.insert("Name", QString("InnerLight%1").arg(k));
        g.insert("Img_hover", QString("h%1.png").arg(k));
        g.insert("Img_selected", QString("s%1.png").arg(k));
        // Left, top, right, bottom with inclusive corners: k = 0 gives 0, 0, 199, 149 and k = 3
        // gives 200, 150, 399, 299, the last pixel of the background.
        g.insert("Rect", QJsonArray{(k % 2) * 200, (k / 2) * 150, (k % 2) * 200 + 199, (k / 2) * 150 + 149});
        groups.append(g);
    }
    inner.insert("LightGroups", groups);
    inner.insert("ItemList", QJsonArray{"LightMode", "LightBrightness"});
    QByteArray zip;
    QBuffer buffer(&zip);
    buffer.open(QIODevice::WriteOnly);
    QZipWriter writer(&buffer);
    writer.addFile("desc.json", QJsonDocument(QJsonObject{{"InnerLights", inner}}).toJson());
    writer.addFile("bg.png", png(400, 300, Qt::darkGray));
    for (int k = 0; k < 4; ++k) {
        writer.addFile(QString("h%1.png").arg(k), png(200, 150, Qt::yellow));
        writer.addFile(QString("s%1.png").arg(k), png(200, 150, Qt::green));
    }
    for (const auto& e : extra)
        writer.addFile(e.first, e.second);
    // Closing writes the zip's directory into the buffer; without it the returned bytes would not
    // be a readable archive.
    writer.close();
    return zip;
}

} // namespace ledpackage
