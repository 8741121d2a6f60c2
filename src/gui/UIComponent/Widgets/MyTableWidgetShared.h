// Names and helpers shared by the configuration table's source files (MyTableWidget*.cpp).
#pragma once

#include "UIComponent/Widgets/MyTableWidget.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include "Pellor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>
#include <climits>
#include <cstring>

namespace mytable {

inline constexpr const char* kSelector = "ConfigSelector";
inline constexpr const char* kMainSwitch = "MainSwitchEnable";
inline constexpr const char* kSwitchCategory = "MultiConfigSwitchControl";
inline const QString kGeneral = QStringLiteral("General Configuration");
inline const QString kCorner = QStringLiteral("Setting Project");
inline constexpr int kColumns = 10;
inline constexpr int kFirstConfigColumn = 2;
inline constexpr int kHeadHeight = 42;


inline int clamp32(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

inline QByteArray local8(const QString& text) { return text.toLocal8Bit(); }

inline Qt::ItemFlags labelFlags(const QTableWidgetItem* item)
{
    return item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

// Writes "ConfigSelector" back to the value it had, unless released: no path of a
// read or an edit leaves the camera on another configuration.
class SelectorRestore {
public:
    SelectorRestore(CRvDevicePtr device, uint64_t value) : m_device(std::move(device)), m_value(value) {}
    ~SelectorRestore()
    {
        if (m_armed && m_device && m_device->isConnected())
            m_device->setParamEnumValue(kSelector, m_value);
    }
    void arm() { m_armed = true; }
    // Writes now; the destructor then writes nothing.
    bool restoreNow()
    {
        m_armed = false;
        return m_device && m_device->setParamEnumValue(kSelector, m_value);
    }

private:
    CRvDevicePtr m_device;
    uint64_t m_value;
    bool m_armed = false;
};

} // namespace mytable

#define TABLE_LOG(level, function, ...) LOG_AT_FUNCTION(level, function, __VA_ARGS__)
