// Shared pieces of the multi-configuration tests: a recorder of the hub's signals
// for one device, and a comparison of a model with the reader's own store.
#pragma once

#include "LogicProcessor/MultiConfig/ConfigSignalTransmit.h"
#include "LogicProcessor/MultiConfig/MultiCfgManager.h"

#include "LogicProcessor/Acquisition/RvDevice.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

namespace mctest {

// Hub signals of one device as texts ("save 3", "add", ...), and whether each ran on the GUI thread.
class HubRecorder : public QObject {
public:
    // Each connection names this recorder as its context object, so Qt drops them when the
    // recorder is destroyed. With lambdas as handlers and no signals of its own, the class needs
    // no Q_OBJECT.
    explicit HubRecorder(CRvDevicePtr device) : m_device(std::move(device))
    {
        IConfigSignalTransmit* hub = IConfigSignalTransmit::getInstance();
        connect(hub, &IConfigSignalTransmit::sigAddConfig, this, [this](CRvDevicePtr d) { add(d, "add"); });
        connect(hub, &IConfigSignalTransmit::sigRemoveConfig, this,
                [this](CRvDevicePtr d, int i) { add(d, "remove " + QString::number(i)); });
        connect(hub, &IConfigSignalTransmit::sigSaveMultiConfig, this,
                [this](CRvDevicePtr d, int i) { add(d, "save " + QString::number(i)); });
        connect(hub, &IConfigSignalTransmit::sigSwitchOneConfig, this,
                [this](CRvDevicePtr d, int i) { add(d, "switch " + QString::number(i)); });
        connect(hub, &IConfigSignalTransmit::sigSwitchMultiConfig, this, [this](CRvDevicePtr d, int i, bool on) {
            add(d, "tick " + QString::number(i) + (on ? " on" : " off"));
        });
        connect(hub, &IConfigSignalTransmit::sigRestoreDefault, this, [this](CRvDevicePtr d) { add(d, "factory"); });
        connect(hub, &IConfigSignalTransmit::sigRestoreLastSave, this, [this](CRvDevicePtr d) { add(d, "restore"); });
        connect(hub, &IConfigSignalTransmit::sigModifyConfigName, this,
                [this](CRvDevicePtr d, int i, QString name) { add(d, "name " + QString::number(i) + " " + name); });
        connect(hub, &IConfigSignalTransmit::sigMultiCfgStateChanged, this,
                [this](CRvDevicePtr d, bool on) { add(d, on ? "state on" : "state off"); });
    }
    QStringList events;
    bool allOnGuiThread = true;

private:
    // The handlers above all end here. The hub is shared by the devices, so the comparison with
    // m_device is what lets two recorders run side by side and each list its own reader's events,
    // in order of arrival.
    void add(const CRvDevicePtr& d, const QString& text)
    {
        if (d != m_device)
            return;
        events << text;
        allOnGuiThread = allOnGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    CRvDevicePtr m_device;
};

// The reader's store as it serves it now.
inline bool readerStore(CRvDevice& device, SMultiCfgData& out)
{
    std::vector<uint8_t> bytes;
    // A nonzero result and an empty block both count as unreadable; out is then left as the caller
    // passed it.
    if (device.readGeneralData(0x70001, bytes) != 0 || bytes.empty())
        return false;
    return CMultiCfgJsonData().parseJsonData(QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())),
                                             out);
}

// Empty when the model's n, current index, names and values equal the reader's store.
inline QString differenceToReader(CMultiCfgManager& model, CRvDevice& device)
{
    SMultiCfgData store;
    if (!readerStore(device, store))
        return QStringLiteral("reader store unreadable");
    int n = 0, current = -1;
    // n counts the configured records over the whole store, while the loops below read records 0
    // to n - 1. That relies on the configured records standing at the front without gaps.
    for (const SMultiCfgInfo& info : store.configs)
        n += info.isConfigured() ? 1 : 0;
    // The first record marked current wins; with none marked, current stays -1 and the model has
    // to report -1 too.
    for (int i = 0; i < n; ++i)
        if (store.configs[i].isCurrent && current < 0)
            current = i;
    // The counts are compared first because the later loops use n to index the model's copies and
    // the store alike.
    if (model.getMultiConfigTotalNum() != n)
        return QStringLiteral("n %1, reader %2").arg(model.getMultiConfigTotalNum()).arg(n);
    if (model.getCurrentConfigIndex() != current)
        return QStringLiteral("current %1, reader %2").arg(model.getCurrentConfigIndex()).arg(current);
    std::vector<SMultiCfgInfo> infos;
    model.getAllMultiConfig(infos);
    std::vector<SMultiCfgParamList> lists;
    model.getAllMultiConfigParam(lists);
    if (int(infos.size()) != n || int(lists.size()) != n)
        return QStringLiteral("copies of %1 and %2 records").arg(infos.size()).arg(lists.size());
    for (int i = 0; i < n; ++i) {
        if (infos[i].nameNode.value != store.configs[i].nameNode.value)
            return QStringLiteral("name %1").arg(i);
        // Nodes are matched by position; the name serves only the returned text. The model's sizes
        // set the bounds, so the store's record needs at least as many nodes.
        for (std::size_t p = 0; p < infos[i].params.size(); ++p)
            if (infos[i].params[p].number() != store.configs[i].params.at(p).number())
                return QStringLiteral("node %1 of %2").arg(QString::fromStdString(infos[i].params[p].name)).arg(i);
        const auto& groups = lists[i].groups;
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (std::size_t p = 0; p < groups[g].params.size(); ++p)
                if (groups[g].params[p].number() != store.paramLists[i].groups.at(g).params.at(p).number())
                    return QStringLiteral("value %1 of %2")
                        .arg(QString::fromStdString(groups[g].params[p].name))
                        .arg(i);
    }
    return QString();
}

// Name of every configured configuration of the model.
inline QStringList names(CMultiCfgManager& model)
{
    std::vector<SMultiCfgInfo> infos;
    model.getAllMultiConfig(infos);
    QStringList out;
    for (const SMultiCfgInfo& info : infos)
        out << QString::fromStdString(info.nameNode.value);
    return out;
}

// Value of one parameter of one configuration in the model; NaN when absent.
inline double modelValue(CMultiCfgManager& model, int index, const std::string& name)
{
    // The first parameter of that name in group order wins. NaN stands for an index the model
    // refuses as well as for an unknown name, and it equals no ordinary number, so a test
    // expecting a value fails.
    SMultiCfgParamList list;
    if (!model.getMultiConfigByIndex(list, index))
        return qQNaN();
    for (const SMultiCfgGroup& g : list.groups)
        for (const SMultiCfgParamNode& n : g.params)
            if (n.name == name)
                return n.number();
    return qQNaN();
}

}  // namespace mctest

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

namespace mctest {

// The parameter-update message the device manager makes for the item.
class MessageTap : public CObserver {
public:
    MessageTap() : CObserver(QStringLiteral("MessageTap")) {}
    void update(CRvMessagePtr message) override
    {
        // Other message types are ignored and a later parameter update replaces an earlier one;
        // last stays null until the first arrives.
        if (message && message->getType() == EN_MSG_PARAM_UPDATE)
            last = message;
    }
    CRvMessagePtr last;
};

// Hands the device manager an item that is given no value and returns the message its observers
// receive, or null if no parameter update arrives while the tap is attached.
inline CRvMessagePtr paramUpdate(const QString& key, const QString& name, int type, bool valid = true,
                                 bool writable = true)
{
    auto item = std::make_shared<updateParamItem>();
    item->key = key;
    item->name = name;
    item->type = type;
    item->valid = valid;
    item->writable = writable;
    MessageTap tap;
    // The tap lives on this function's stack, so it has to be detached before the return. Since
    // last is read right after, the update must reach the observers within the call.
    CDeviceManager::instance()->attach(&tap);
    CDeviceManager::instance()->on_Device_Param_Update(item);
    CDeviceManager::instance()->detach(&tap);
    return tap.last;
}

}  // namespace mctest

#include <QApplication>
#include <QFile>

namespace mctest {

// The program's style sheet from the current (scratch program) folder while it lives.
struct AppStyle {
    // Stays false when the file cannot be opened, for instance because the current folder is not
    // the program's; the application's style is then left alone.
    bool ok = false;
    AppStyle()
    {
        QFile file(QStringLiteral("Skins/Default/style.qss"));
        ok = file.open(QIODevice::ReadOnly);
        if (ok)
            qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    }
    // Clears the sheet of the whole application and does not put back an earlier one. A window
    // that is to keep the style must be destroyed first, hence declared after this object.
    ~AppStyle() { qApp->setStyleSheet(QString()); }
};

}  // namespace mctest
