// Fixtures of the configuration-table tests: an opened simulated SimReader-G1, an
// observer that hands every device message to the code under test, and write-log
// helpers.
#pragma once

#include "../servicedlg/ServiceFixture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UIComponent/Widgets/MyTableWidget.h"

#include <QtTest>

#include <functional>

namespace cttest {

// Hands every device message to `forward` on the notifying thread.
class Forwarder : public CObserver {
public:
    explicit Forwarder(std::function<void(CRvMessagePtr)> forward)
        : CObserver(QStringLiteral("cttest::Forwarder")), m_forward(std::move(forward))
    {
        CDeviceManager::instance()->attach(this);
    }
    ~Forwarder() { CDeviceManager::instance()->detach(this); }
    void update(CRvMessagePtr message) override { m_forward(message); }

private:
    std::function<void(CRvMessagePtr)> m_forward;
};

// One opened SimReader-G1 (or a description extending it).
struct Reader {
    testsupport::SimReaders readers;
    QString key;
    CRvDevicePtr device;
    testsupport::SimReaders::SimCamera sim;

    bool open(const char* serial = "CT0001", const char* ip = "127.0.37.1", const char* description = "SimReader-G1.json")
    {
        key = readers.addGigE(serial, ip, description);
        device = key.isEmpty() ? nullptr : readers.connect(key);
        sim = device ? readers.camera(key) : nullptr;
        if (!sim)
            return false;
        // Parameter updates need the message channel.
        QElapsedTimer t;
        t.start();
        while (!sim->messageChannelOpen() && t.elapsed() < 5000)
            QTest::qWait(10);
        return sim->messageChannelOpen();
    }
    // Writes a description extending SimReader-G1 into the program folder.
    bool addDescription(const QString& file, const QByteArray& json)
    {
        QFile f(readers.program().path("Conf/Ostrakam/" + file));
        return f.open(QIODevice::WriteOnly) && f.write(json) == json.size();
    }
    QStringList writes() const
    {
        QStringList out;
        for (const auto& line : sim->writeLog())
            out << QString::fromStdString(line);
        return out;
    }
    QString value(const char* feature) const
    {
        Corvan::Infra::CString text;
        return sim->valueText(feature, text) ? QString::fromStdString(text) : QString();
    }
};

using servicetest::applySkin;

constexpr const char* kInvalidOn = "reg 0xEFFFFA10=0x1";
constexpr const char* kInvalidOff = "reg 0xEFFFFA10=0x0";

// The lines of the guard and the selector: invalid flag, main switch, "ConfigSelector".
inline QStringList guardLines(const QStringList& writes)
{
    QStringList out;
    for (const QString& l : writes)
        if (l.startsWith("reg 0xEFFFFA10") || l.startsWith("MainSwitchEnable=") || l.startsWith("ConfigSelector="))
            out << l;
    return out;
}

// The editor of a parameter's cell in one configuration.
// (A cell out of view gets its container when asked for.)
template <typename T>
T* editorOf(MyTableWidget& table, const QString& param, const QString& config)
{
    configParamPtr record;
    table.findParam(param, config, record);
    QWidget* container = table.ensureCellWidget(record);
    return container ? container->findChild<T*>(param) : nullptr;
}

inline QWidget* containerOf(MyTableWidget& table, const QString& param, const QString& config)
{
    configParamPtr record;
    table.findParam(param, config, record);
    return table.ensureCellWidget(record);
}

inline bool isShaded(QWidget* container)
{
    return container && container->autoFillBackground()
        && container->palette().color(QPalette::Base) == MyTableWidget::shadeColor();
}

} // namespace cttest
