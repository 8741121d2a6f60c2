// Simulated readers of the three generations, connected through the real device
// manager, and test pages over the page base.
#pragma once

#include "../controls/ControlsFixture.h"

#include "UnitCentralWidget/Framework/BaseSetting.h"
#include "UnitCentralWidget/Groups/GroupConfig.h"
#include "UnitCentralWidget/Groups/GroupConfigWithGridLayout.h"
#include "UnitDeviceList/CommunicationStatusDialog.h"

#include <QScrollArea>

namespace pagetest {

struct SPageFile {
    // Bare name without a folder: a test puts "Conf/" before it to open the file or build the
    // page.
    const char* file;
    bool grid;
    // Passed to GridPage for the grid-form files; the list-form rows hold 0, which ListPage takes
    // no argument for. {"PLCConfig.ui", true, 3} becomes GridPage(device, 3, "Conf/PLCConfig.ui").
    int channelKind;
};

// The ten page description files of the program.
inline const std::vector<SPageFile>& pageFiles()
{
    static const std::vector<SPageFile> files = {
        {"AutoOptimizeConfig.ui", false, 0}, {"ImageDetailedConfig.ui", false, 0},
        {"AlgorithmDetailedConfig.ui", false, 0}, {"EthernetTConfig.ui", true, 1},
        {"SerialConfig.ui", true, 2}, {"PLCConfig.ui", true, 3},
        {"FTPConfig.ui", true, 4}, {"NetBuildingConfig.ui", true, 5},
        {"DataProcessConfig.ui", true, 6}, {"IOControlConfig.ui", true, 7},
    };
    return files;
}

// A list-form page as the derived pages make it.
class ListPage : public CBaseSetting {
public:
    // The layout and the device are set before initPage, which receives that layout. With an empty
    // file name the page keeps an empty layout and builds no groups.
    explicit ListPage(const CRvDevicePtr& device, const QString& file = QString())
    {
        m_layout = new QVBoxLayout(this);
        setDevice(device);
        if (!file.isEmpty())
            initPage(file, m_layout);
        resize(560, 900);
    }
    QVBoxLayout* pageLayout() const { return m_layout; }

private:
    QVBoxLayout* m_layout;
};

// A grid-form page.
class GridPage : public CBaseSettingWithGridLayout {
public:
    GridPage(const CRvDevicePtr& device, int channelKind, const QString& file = QString())
        : CBaseSettingWithGridLayout(nullptr, channelKind)
    {
        m_layout = new QVBoxLayout(this);
        setDevice(device);
        if (!file.isEmpty())
            initPage(file, m_layout);
        resize(1400, 820);
    }
    QVBoxLayout* pageLayout() const { return m_layout; }

private:
    QVBoxLayout* m_layout;
};

// One connected reader per generation (1: G1, 2: G2, 3: G3).
class Generations {
public:
    Generations()
    {
        keys[1] = readers.addGigE("SIMPG1001", "127.0.32.11", "SimReader-G1.json");
        keys[2] = readers.addGigE("SIMPG2002", "127.0.32.12", "SimReader-G2.json");
        keys[3] = readers.addGigE("SIMPG3003", "127.0.32.13", "SimReader-G3.json");
        for (int g = 1; g <= 3; ++g) {
            // Arrays are indexed by generation, so slot 0 stays unused. The log is cleared after
            // connecting, so writes() holds what the test itself causes and not what connecting
            // wrote.
            devices[g] = readers.connect(keys[g]);
            cams[g] = readers.camera(keys[g]);
            if (cams[g])
                cams[g]->clearWriteLog();
        }
        ctltest::applySkin();
    }
    // Logged writes since the last clear, oldest first, as "Name=value". The camera of g must
    // exist: its pointer is used unchecked here.
    QStringList writes(int g) const
    {
        QStringList out;
        for (const auto& line : cams[g]->writeLog())
            out << QString::fromStdString(line);
        return out;
    }

    // Member order matters: readers and tap exist before the constructor body connects anything,
    // and the device and camera handles are released before readers is destroyed.
    testsupport::SimReaders readers;
    ctltest::MessageTap tap;
    QString keys[4];
    CRvDevicePtr devices[4];
    testsupport::SimReaders::SimCamera cams[4];
};

} // namespace pagetest
