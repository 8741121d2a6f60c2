// A plain copy of camera feature nodes, read on a worker thread and turned into
// properties on the GUI thread; the number formats and tool tips of the tree.
#pragma once

#include "Ostrakam/Defs.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class CCameraDevice;

namespace featuretree {

using Corvan::GenICam::SEnumEntry;

// Node type codes and the integer representations shown as text.
constexpr int eInt = Corvan::GenICam::eFeatureInt, eFloat = Corvan::GenICam::eFeatureFloat,
              eEnum = Corvan::GenICam::eFeatureEnum, eBool = Corvan::GenICam::eFeatureBool,
              eString = Corvan::GenICam::eFeatureString, eCommand = Corvan::GenICam::eFeatureCommand,
              eCategory = Corvan::GenICam::eFeatureCategory, eRegister = Corvan::GenICam::eFeatureRegister;
constexpr uint32_t eHex = Corvan::GenICam::eRepHexNumber, eIpv4 = Corvan::GenICam::eRepIPV4Address,
                   eMac = Corvan::GenICam::eRepMACAddress;

// Bounds on what a camera may hand over.
constexpr int kMaxDepth = 32;
constexpr int kMaxNodes = 20000;

struct SFeatureSnapshot {
    bool valid = false;
    QString name;
    QString displayName;  // the camera's display text (translated)
    QString sdkDisplayName;
    QString description;
    QString selectors; // names joined without separator
    int type = 0;
    uint32_t representation = 0;
    int visibility = 0;
    int nameSpace = 0;
    bool available = false, readable = false, writable = false, streamable = false;

    bool intRead = false, intRangeRead = false, incRead = false;
    int64_t intValue = 0, intMin = 0, intMax = 0, inc = 0;

    bool floatRead = false, floatRangeRead = false, unitRead = false;
    double floatValue = 0, floatMin = 0, floatMax = 0;
    QString unit;

    bool enumRead = false, entriesRead = false;
    uint64_t enumValue = 0;
    std::vector<SEnumEntry> entries;
    QStringList entryDisplayNames;
    QString enumToolTip;

    bool boolRead = false, boolValue = false;

    bool stringRead = false, maxLenRead = false;
    QString stringValue;
    uint32_t maxLen = 0;

    bool regLengthRead = false;
    int64_t regLength = 0;

    std::vector<SFeatureSnapshot> children;

    bool isIntAsText() const
    {
        return type == eInt && (representation == eHex || representation == eIpv4 || representation == eMac);
    }
};

// Reads one node (and, with `recursive`, its visible descendants, depth first in
// SDK order). `budget` counts nodes still allowed; a fault is logged once.
SFeatureSnapshot readFeature(const std::shared_ptr<CCameraDevice>& device, const QString& name, bool recursive,
                             int* budget = nullptr, int depth = 0);

// Display texts of enumeration entries from the camera's language package.
QStringList enumDisplayNames(const std::shared_ptr<CCameraDevice>& device, const QString& feature,
                             const std::vector<SEnumEntry>& entries);

QString hexText(int64_t value);
QString ipv4Text(int64_t value);
QString macText(int64_t value);
QString representationText(const SFeatureSnapshot& s);

// Text back to a number: false when the text is not one.
bool parseHex(const QString& text, int64_t& value);
bool parseMac(const QString& text, int64_t& value);

// Feature tool tips: as built at creation, and the variant of each refresh.
QString creationToolTip(const SFeatureSnapshot& s);
QString refreshToolTip(const SFeatureSnapshot& s, int typeCode);

} // namespace featuretree

Q_DECLARE_METATYPE(featuretree::SFeatureSnapshot)
