/*
 * Bridges a CCameraDevice to the camera library for register access, command completion and polled
 * feature values. Each call fetches the internal camera again and gives up when there is none, so
 * nothing is kept between calls. Register calls go on through the camera's assistant and answer
 * with a number, where 0 is success. Feature calls go through a parameter node, which has to pass
 * nodeUsable before it is read. readCommondComplete joins the two worlds by turning a command name
 * into a register address and reading it with readReg.
 */
#include "LogicProcessor/DeviceLayerCalls.h"

#include "LogicProcessor/CameraDevice.h"

#include "Ostrakam/Assistant.h"
#include "Pellor.h"

#include <cstring>

using namespace Corvan::GenICam;
using namespace Corvan::Logic;

namespace DeviceLayer {

namespace {

struct CommandRegister {
    const char* name;
    uint64_t address;
};
// Names are compared whole and with case, so "AutoFocus" finds its address and "autofocus" does
// not. A command missing here counts as having no completion register.
const CommandRegister kCommandRegisters[] = {
    {"AutoLight", 0x4E05DA1C},  {"CodeTrain", 0x4E05DA20},     {"AutoTune", 0x4E05DA24},
    {"AutoFocus", 0x4E05C464},  {"FocusDepthClick", 0xCE05DBF8}, {"FocusCaliBrat", 0xCE05DBF4},
    {"AddCodeTrain", 0x4E05DA40},
};

bool commandRegister(const QString& name, uint64_t& address)
{
    for (const CommandRegister& entry : kCommandRegisters) {
        if (name == QLatin1String(entry.name)) {
            address = entry.address;
            return true;
        }
    }
    return false;
}

bool nodeUsable(const CInternalParameterNode& node)
{
    return node.isValid() && node.isAvailable() && node.isReadable();
}

}  // namespace

// value is written only on success, so a caller must look at the return code before using it.
int readReg(CCameraDevice& device, uint64_t address, uint32_t& value)
{
    const CInternalCameraPtr camera = device.getInternalCamera();
    if (!camera) {
        LOG_ERROR("%s camera is invalid.\n", "DeviceLayer::readReg");
        // The cast makes this a negative int, so callers should test for "not 0" and not for
        // "greater than 0".
        return int(0x80000004u);
    }
    const auto assistant = CInternalAssistant::getInstance(camera);
    if (!assistant) {
        LOG_ERROR("CInternalAssistant is null");
        return 1;
    }
    // The transfer is 8 bytes wide although the value has 32 bits; fromRegBuffer takes the value
    // out of the wide buffer, and toRegBuffer does the reverse in writeReg.
    uint64_t buffer = 0;
    if (!assistant->readReg(address, buffer, 8)) {
        LOG_ERROR("readReg error. address: 0x%llx", static_cast<unsigned long long>(address));
        return 1;
    }
    value = fromRegBuffer(buffer);
    return 0;
}

int writeReg(CCameraDevice& device, uint64_t address, uint32_t value)
{
    const CInternalCameraPtr camera = device.getInternalCamera();
    if (!camera) {
        LOG_ERROR("%s camera is invalid.\n", "DeviceLayer::writeReg");
        return int(0x80000004u);
    }
    const auto assistant = CInternalAssistant::getInstance(camera);
    if (!assistant) {
        LOG_ERROR("CInternalAssistant is null");
        return int(0x80000000u);
    }
    if (!assistant->writeReg(address, toRegBuffer(value), 8)) {
        LOG_ERROR("writeReg error. address: 0x%llx, value: 0x%llx", static_cast<unsigned long long>(address),
                  static_cast<unsigned long long>(value));
        return int(0x8000000Bu);
    }
    return 0;
}

bool hasCompletionRegister(const QString& name)
{
    uint64_t address = 0;
    return commandRegister(name, address);
}

int readCommondComplete(CCameraDevice& device, const QString& name, uint32_t& value)
{
    uint64_t address = 0;
    // An unknown name gives 0 with value untouched, which looks like a successful read.
    // hasCompletionRegister tells the two cases apart.
    if (!commandRegister(name, address))
        return 0;
    const int rc = readReg(device, address, value);
    if (rc != 0)
        LOG_TRACE("read %s commond data error ", name.toLocal8Bit().constData());
    return rc;
}

bool isCommandFeatureSupported(CCameraDevice& device, const QString& name)
{
    const CInternalCameraPtr camera = device.getInternalCamera();
    if (!camera)
        return false;
    // The byte array has its own variable because constData points into it and the node is built
    // from that pointer.
    const QByteArray n = name.toLatin1();
    return nodeUsable(CInternalParameterNode(camera, n.constData()));
}

bool getCameraParamValue(CCameraDevice& device, const updateParamItemPtr& item)
{
    if (!item)
        return false;
    const QByteArray name = item->name.toLocal8Bit();
    if (!device.isConnected()) {
        LOG_ERROR("getCameraParamValue get camera fail %s", name.constData());
        return false;
    }
    const CInternalCameraPtr camera = device.getInternalCamera();
    if (!camera)
        return false;
    CInternalParameterNode node(camera, name.constData());
    if (!nodeUsable(node))
        return false;
    int32_t type = 0;
    node.getType(type);
    // These three fields are filled before the value is read, so they can be set even when the
    // function then returns false.
    item->valid = true;
    item->writable = node.isWriteable();
    item->type = type;
    switch (type) {
    case eFeatureInt: {
        auto rec = std::make_shared<InterParam>();
        // The record is handed over only when value, limits and increment were all read; a partly
        // filled record is dropped. The other cases follow the same pattern.
        if (node.getIntValue(rec->value) && node.getIntMaxMin(rec->maximum, rec->minimum) &&
            node.getIntIncrement(rec->increment))
            item->value = rec;
        break;
    }
    case eFeatureFloat: {
        auto rec = std::make_shared<DoubleParam>();
        CString unit;
        if (node.getFloatValue(rec->value) && node.getFloatMaxMin(rec->maximum, rec->minimum) && node.getUnit(unit)) {
            rec->unit = unit.c_str();
            item->value = rec;
        }
        break;
    }
    case eFeatureEnum: {
        uint64_t value = 0;
        TVector<SEnumEntry> entries;
        if (node.getEnumValue(value) && node.getEnumEntry(entries)) {
            auto rec = std::make_shared<EnumParam>();
            for (const SEnumEntry& e : entries) {
                // The symbol is a fixed array, so the length is bounded by its size in case no NUL
                // ends it.
                const std::string symbol(e.symbol, strnlen(e.symbol, sizeof e.symbol));
                rec->entrySymbols.push_back(symbol);
                // When no entry has the current value, currentSymbol stays as constructed and the
                // list of symbols is still delivered.
                if (e.value == value)
                    rec->currentSymbol = symbol.c_str();
            }
            item->value = rec;
        }
        break;
    }
    case eFeatureBool: {
        auto rec = std::make_shared<BoolParam>();
        if (node.getBoolValue(rec->value))
            item->value = rec;
        break;
    }
    case eFeatureString: {
        auto rec = std::make_shared<StringParam>();
        CString text;
        if (node.getStringValue(text) && node.getMaxStringLen(rec->maxLength)) {
            rec->value = text;
            item->value = rec;
        }
        break;
    }
    case eFeatureCommand:
        // A command has no value to read; the bare record marks the item as filled for the check
        // below.
        item->value = std::make_shared<CommandParam>();
        LOG_INFO("command %s update", name.constData());
        break;
    default:
        break;
    }
    // Failed reads and feature types without a case both end here, recognised by the missing
    // value.
    if (!item->value) {
        LOG_ERROR("some error happen on %s", name.constData());
        return false;
    }
    return true;
}

bool isCombineImageResult(CCameraDevice&)
{
    return false;
}

bool isCombineImageOrderedResult(CCameraDevice&)
{
    return false;
}

}  // namespace DeviceLayer
