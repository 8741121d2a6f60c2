// A simulated SimReader-G3, opened, whose code regions and auto-tune ROIs a test
// sets directly, and whose write log the test reads back.
#pragma once

#include "SimReaders.h"

#include "UIComponent/Modal/CommonMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QLabel>
#include <QStringList>

namespace regionstest {

// Feature prefix of one kind of rectangle: "CodeRegion" + "Left" ...
struct Kind {
    QString selector;  // "CodeRegionSelector"
    QString prefix;    // "CodeRegion"
    QString entry;     // "Region"
};
inline Kind regionKind() { return {"CodeRegionSelector", "CodeRegion", "Region"}; }
inline Kind roiKind() { return {"AutoTuneRoiSelector", "AutoTuneRoi", "ROI"}; }

class Reader {
public:
    explicit Reader(const char* serial = "RGN0001", const char* ip = "127.0.41.1",
                    const char* description = "SimReader-G3.json", const QByteArray& descriptionText = QByteArray())
    {
        // A description of the test's own, written into the scratch program folder.
        if (!descriptionText.isEmpty()) {
            QFile file(readers.program().path(QStringLiteral("Conf/Ostrakam/") + description));
            if (file.open(QIODevice::WriteOnly))
                file.write(descriptionText);
        }
        key = readers.addGigE(serial, ip, description);
        device = readers.connect(key);
        cam = readers.camera(key);
    }
    bool ok() const { return device && cam; }

    bool set(const QString& name, const QString& value)
    {
        return cam && cam->setValueFromOtherClient(name.toStdString(), value.toStdString());
    }
    QString value(const QString& name) const
    {
        Corvan::Infra::CString text;
        if (!cam || !cam->valueText(name.toStdString(), text))
            return QString();
        return QString::fromStdString(text);
    }
    // Sets one entry's enable flag and edges (camera pixels) without a log line.
    void setRect(const Kind& kind, int number, bool enable, int left, int top, int right, int bottom)
    {
        set(kind.selector, kind.entry + QString::number(number));
        set(kind.prefix + "Enable", enable ? "true" : "false");
        // Any order: the simulator's other-client path checks no edge pair.
        set(kind.prefix + "Left", QString::number(left));
        set(kind.prefix + "Top", QString::number(top));
        set(kind.prefix + "Right", QString::number(right));
        set(kind.prefix + "Bottom", QString::number(bottom));
    }
    // "L,T,R,B" of one entry as the camera holds it.
    QString edges(const Kind& kind, int number)
    {
        set(kind.selector, kind.entry + QString::number(number));
        return QStringList{value(kind.prefix + "Left"), value(kind.prefix + "Top"), value(kind.prefix + "Right"),
                           value(kind.prefix + "Bottom")}
            .join(',');
    }
    QString entryValue(const Kind& kind, int number, const QString& feature)
    {
        set(kind.selector, kind.entry + QString::number(number));
        return value(feature);
    }
    QStringList log() const
    {
        QStringList lines;
        if (!cam)
            return lines;
        for (const auto& line : cam->writeLog())
            lines << QString::fromStdString(line);
        return lines;
    }
    void clearLog()
    {
        if (cam)
            cam->clearWriteLog();
    }

    testsupport::SimReaders readers;
    QString key;
    CRvDevicePtr device;
    testsupport::SimReaders::SimCamera cam;
};

// The text of a message box handed to the modal seam ("" for other dialogs).
inline QString messageText(QDialog* dialog)
{
    if (!qobject_cast<CCommonMessageBox*>(dialog))
        return QString();
    QString text;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text().contains("<font"))
            text = label->text();
    text.remove("<font size='8'>");
    text.remove("<font>");
    text.remove("</font>");
    return text;
}

// The program's style sheet on the application, pictures taken from the build's program folder.
inline void applyStyle()
{
    QFile file(QStringLiteral(TAVRIN_PROGRAM_DIR "/Skins/Default/style.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString sheet = QString::fromUtf8(file.readAll());
    sheet.replace("url(Skins/", "url(" TAVRIN_PROGRAM_DIR "/Skins/");
    qApp->setStyleSheet(sheet);
}

inline void click(QWidget* root, const char* name)
{
    auto* button = root->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    button->click();
}

} // namespace regionstest
