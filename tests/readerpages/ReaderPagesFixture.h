// A connected simulated reader of one generation, its write log, fake region
// editors and the program's style sheet for the reader-page tests.
#pragma once

#include "../common/DeviceFrames.h"
#include "../common/Screens.h"
#include "../common/SimReaders.h"

#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/RegionEdit/RegionEditorSeam.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "LogicProcessor/Images/CaptureImage.h"

#include <QApplication>
#include <QFile>
#include <QLabel>

namespace pagestest {

inline void applyStyle()
{
    QFile file(QStringLiteral(TAVRIN_PROGRAM_DIR "/Skins/Default/style.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
}

struct Reader {
    testsupport::SimReaders sims;
    QString key;
    CRvDevicePtr device;
    testsupport::SimReaders::SimCamera cam;

    explicit Reader(const char* description = "SimReader-G3.json", const char* ip = "127.0.61.1")
    {
        key = sims.addGigE("RP0001", ip, description);
        if (key.isEmpty())
            return;
        device = sims.connect(key);
        cam = sims.camera(key);
    }
    bool ok() const { return device && cam; }
    // Feature writes in order (register traffic of the device layer left out).
    QStringList log() const
    {
        QStringList out;
        for (const auto& line : cam->writeLog())
            if (line.rfind("reg ", 0) != 0)
                out << QString::fromStdString(line);
        return out;
    }
    void clearLog() { cam->clearWriteLog(); }
    QString value(const char* name) const
    {
        Corvan::Infra::CString text;
        cam->valueText(name, text);
        return QString::fromStdString(text);
    }
    bool set(const char* name, const QString& v) { return cam->setValueFromOtherClient(name, v.toStdString()); }
    // Sensor size, a running stream in "FreeRun" that has delivered a frame. A region
    // editor's capture waits for the next frame as long as the test would (a row that tests
    // the capture's time-out sets its own).
    void live(int width = 640, int height = 480)
    {
        cam->setImageSize(width, height);
        set("TriggerType", "FreeRun");
        device->captureImage().setWaitTimes(60000, 60000);
        device->startStream();
        testsupport::waitForFrames(device);
    }
    ~Reader()
    {
        if (device)
            device->stopStream();
    }
};

// Records what the single-region editor got and answers with a rectangle.
struct FakeEditors {
    int singleRuns = 0, areaRuns = 0;
    QString kind;
    QSize imageSize;
    QRectF shown;
    QRectF answer;
    int result = 1;
    double sx = 0, sy = 0;
    tavrin::ScopedRegionEditors scope;
    FakeEditors()
        : scope(tavrin::RegionEditors{
              [this](QWidget*, const QString& k, const QImage& image, QRectF& rect) {
                  ++singleRuns;
                  kind = k;
                  imageSize = image.size();
                  shown = rect;
                  if (result == 1)
                      rect = answer;
                  return result;
              },
              [this](QWidget*, const QString&, const QImage& image, const CRvDevicePtr&, double x, double y) {
                  ++areaRuns;
                  imageSize = image.size();
                  sx = x;
                  sy = y;
                  return 0;
              },
              {}})
    {
    }
};

// Message boxes answered Ok, their texts kept (without the size markup).
struct Boxes {
    QStringList texts;
    tavrin::ScopedDialogAnswerer scope;
    Boxes()
        : scope([this](QDialog* d) {
              QString text;
              for (QLabel* l : d->findChildren<QLabel*>())
                  if (l->text().contains("<font"))
                      text = l->text();
              text.remove(QRegularExpression("<[^>]*>"));
              texts << text.trimmed();
              return int(tavrin::MsgOk);
          })
    {
    }
};

inline CRvMessagePtr boolUpdate(const CRvDevicePtr& device, const QString& name, bool value)
{
    auto item = std::make_shared<updateParamItem>();
    item->key = device->getCameraKey();
    item->name = name;
    item->valid = true;
    auto* v = new Corvan::Logic::BoolParam;
    v->value = value;
    item->value.reset(v);
    return CRvMessage::paramUpdate(device, item);
}

inline CRvMessagePtr enumUpdate(const CRvDevicePtr& device, const QString& name, const QString& symbol)
{
    auto item = std::make_shared<updateParamItem>();
    item->key = device->getCameraKey();
    item->name = name;
    item->valid = true;
    auto* v = new Corvan::Logic::EnumParam;
    v->currentSymbol = symbol.toStdString();
    item->value.reset(v);
    return CRvMessage::paramUpdate(device, item);
}

} // namespace pagestest
