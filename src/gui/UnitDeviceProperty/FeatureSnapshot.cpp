// Tool tips are built for every row of a tree of thousands: one allocation per sum.
#define QT_USE_QSTRINGBUILDER
#include "UnitDeviceProperty/FeatureSnapshot.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/ParamToolTip.h"
#include "Ostrakam/ParameterNode.h"
#include "Pellor.h"
#include "Utils/Utils.h"

#include <cstring>

using Corvan::GenICam::CInternalParameterNode;
using Corvan::Infra::CString;

namespace featuretree {

namespace {

QString utf8(const CString& s) { return QString::fromUtf8(s.c_str(), int(s.size())); }

// The length is bounded by the array, so a symbol that fills it without a terminating zero is
// still read within its limits.
QString entrySymbol(const SEnumEntry& e) { return QString::fromUtf8(e.symbol, int(strnlen(e.symbol, sizeof(e.symbol)))); }

QString label(const QString& text) { return QLatin1String("<font color = '#000000'>") % text % QLatin1String("</font>"); }
QString value(const QString& text) { return QLatin1String("<b><font color='#000000'>") % text % QLatin1String("</font></b>"); }
const QLatin1String BR("<br>");

// Zero is shown bare as "0", other values with two decimals: 2.5 gives "2.50" and 0.001 gives
// "0.00".
QString twoDecimals(double v) { return v == 0 ? QStringLiteral("0") : QString::number(v, 'f', 2); }

// Types without a case, enumerations and categories among them, give an empty word.
QString typeWord(int code)
{
    switch (code) {
    case eInt: return QStringLiteral("Integer");
    case eFloat: return QStringLiteral("Float");
    case eBool: return QStringLiteral("Bool");
    case eString: return QStringLiteral("String");
    case eCommand: return QStringLiteral("Command");
    case eRegister: return QStringLiteral("Register");
    default: return QString();
    }
}

// An increment that could not be read, or that reads as 0, is shown as 1.
int64_t step(const SFeatureSnapshot& s) { return s.incRead && s.inc != 0 ? s.inc : 1; }

// Pieces 1 to 3: name, selectors, description. (Each piece is one sum: the tool tips
// of a tree of thousands of rows are built without growing a string step by step.)
QString head(const SFeatureSnapshot& s)
{
    const QString selector =
        s.selectors.isEmpty() ? QString() : BR % label(QStringLiteral("Selector: ")) % value(s.selectors.toHtmlEscaped());
    return value(s.sdkDisplayName.toHtmlEscaped()) % selector % BR % label(s.description.toHtmlEscaped()) % BR % BR;
}

// The closing block shared by both tool tips. The type word comes from `code`, which
// refreshToolTip takes from its caller, not from the snapshot. wrapFeatureName only decides
// whether the first label gets the font tag.
QString tail(const SFeatureSnapshot& s, int code, bool wrapFeatureName)
{
    const QString featureLabel = QStringLiteral("Feature Name: ");
    return (wrapFeatureName ? label(featureLabel) : featureLabel) % value(s.name.toHtmlEscaped()) % BR %
           label(QStringLiteral("Type: ")) % value(typeWord(code)) % BR % label(QStringLiteral("Name Space: ")) %
           value(nameSpaceText(s.nameSpace)) % BR % label(QStringLiteral("Visibility: ")) %
           value(visibilityText(s.visibility)) % BR % label(QStringLiteral("Streamable: ")) %
           value(boolText(s.streamable));
}

// The length limit matters only for input, so it is left out for a string that cannot be written.
QString stringBlock(const SFeatureSnapshot& s)
{
    if (s.writable && s.maxLenRead && s.maxLen > 0)
        return QStringLiteral("Max Length: ") + value(QString::number(s.maxLen) + QStringLiteral("bytes")) + BR + BR;
    return QString();
}

} // namespace

// Reads one feature into a plain snapshot, and with `recursive` the subtree below a category as
// well. Without a device or a valid node only the name is filled in and `valid` is not set, so
// callers have to check it. `budget` is shared by the whole recursion and counts the children
// read, not the root; null means no node limit, while kMaxDepth still applies.
SFeatureSnapshot readFeature(const std::shared_ptr<CCameraDevice>& device, const QString& name, bool recursive,
                             int* budget, int depth)
{
    SFeatureSnapshot s;
    s.name = name;
    if (!device)
        return s;
    const QByteArray key = name.toUtf8();
    CInternalParameterNode node(device->getInternalCamera(), key.constData());
    if (!node.isValid())
        return s;
    s.valid = true;
    int32_t type = 0, visibility = 0, nameSpace = 0;
    uint32_t representation = 0;
    node.getType(type);
    node.getVisibility(visibility);
    node.getNameSpace(nameSpace);
    node.getRepresentation(representation);
    s.type = type;
    s.visibility = visibility;
    s.nameSpace = nameSpace;
    s.representation = representation;
    s.available = node.isAvailable();
    s.readable = node.isReadable();
    s.writable = node.isWriteable();
    s.streamable = node.isStreamable();
    CString text;
    if (node.getDisplayName(text))
        s.sdkDisplayName = utf8(text);
    if (node.getDescription(text))
        s.description = utf8(text);
    Corvan::Infra::TVector<CString> selectors;
    if (node.getSelectorsName(selectors))
        for (const CString& sel : selectors)
            s.selectors += utf8(sel);
    s.displayName = device->translateName(name);
    if (s.visibility > 2)
        return s; // invisible: nothing more is needed

    switch (s.type) {
    case eInt:
        // The value getter is called only on a readable node, and the flag records whether it
        // succeeded. Range and increment are asked for regardless, so a feature that cannot be
        // read may still have them.
        s.intRead = s.readable && node.getIntValue(s.intValue);
        s.intRangeRead = node.getIntMaxMin(s.intMax, s.intMin);
        s.incRead = node.getIntIncrement(s.inc);
        break;
    case eFloat:
        s.floatRead = s.readable && node.getFloatValue(s.floatValue);
        s.floatRangeRead = node.getFloatMaxMin(s.floatMax, s.floatMin);
        if (node.getUnit(text)) {
            s.unit = utf8(text);
            // A unit that reads as empty text counts as no unit.
            s.unitRead = !s.unit.isEmpty();
        }
        break;
    case eEnum: {
        s.enumRead = s.readable && node.getEnumValue(s.enumValue);
        Corvan::Infra::TVector<SEnumEntry> entries;
        s.entriesRead = node.getEnumEntry(entries);
        s.entries.assign(entries.begin(), entries.end());
        s.entryDisplayNames = enumDisplayNames(device, name, s.entries);
        // The tool tip of an enumeration is built here, while the node is at hand; creationToolTip
        // later returns it as it is.
        paramNodeToolTip(device, node, s.entries, s.enumToolTip);
        break;
    }
    case eBool:
        s.boolRead = s.readable && node.getBoolValue(s.boolValue);
        break;
    case eString:
        if (s.readable && node.getStringValue(text)) {
            s.stringRead = true;
            s.stringValue = utf8(text);
        }
        s.maxLenRead = node.getMaxStringLen(s.maxLen);
        break;
    case eRegister:
        s.regLengthRead = node.getRegLength(s.regLength);
        break;
    case eCategory:
        if (recursive) {
            Corvan::Infra::TVector<CString> children;
            if (node.getChildren(children)) {
                for (const CString& child : children) {
                    // With a budget of 2 and three leaf children, the first two bring it to 0 and
                    // the third is cut. Children already read are kept.
                    if (depth + 1 > kMaxDepth || (budget && *budget <= 0)) {
                        LOG_ERROR("feature tree of %s cut: too deep or too many nodes", key.constData());
                        // -1 marks the tree as cut, which stops the loops of all the callers above
                        // too.
                        if (budget)
                            *budget = -1;
                        break;
                    }
                    if (budget)
                        --*budget;
                    s.children.push_back(readFeature(device, utf8(child), true, budget, depth + 1));
                    // Tests for less than 0, since a budget of exactly 0 may just mean that the
                    // last child used it up and nothing was cut.
                    if (budget && *budget < 0)
                        break;
                }
            }
        }
        break;
    default:
        break;
    }
    return s;
}

// Gives one name per entry in the same order, so an index into the result is also an index into
// `entries`. Without a device the untranslated symbols are used.
QStringList enumDisplayNames(const std::shared_ptr<CCameraDevice>& device, const QString& feature,
                             const std::vector<SEnumEntry>& entries)
{
    QStringList names;
    for (const SEnumEntry& e : entries) {
        const QString symbol = entrySymbol(e);
        const QString shown = device ? device->translateChildName(feature, symbol) : symbol;
        // The round trip replaces characters that the local 8-bit encoding cannot hold.
        names << QString::fromLocal8Bit(shown.toLocal8Bit());
    }
    return names;
}

// Negative values appear as their 64-bit pattern, so -1 becomes 0x followed by sixteen F digits.
// Only the digits are put in upper case; zero has no 0x.
QString hexText(int64_t v)
{
    if (v == 0)
        return QStringLiteral("0");
    return QStringLiteral("0x") + QString::number(static_cast<quint64>(v), 16).toUpper();
}

// Only the low 32 bits of the value are used.
QString ipv4Text(int64_t v) { return QString::fromStdString(ipToStdString(static_cast<uint32_t>(v))); }

QString macText(int64_t v)
{
    // Padding keeps leading zero bytes: the value 1 becomes 000000000001. Twelve digits make 6
    // pairs, and a colon follows each but the last.
    QString digits = QString::number(static_cast<quint64>(v), 16).toUpper().rightJustified(12, QChar('0'));
    const int pairs = digits.size() / 2;
    QString out;
    for (int i = 0; i < digits.size(); i += 2) {
        out += digits.mid(i, 2);
        if (i / 2 < pairs - 1)
            out += QChar(':');
    }
    return out;
}

// Formats intValue without looking at intRead, so the caller has to know that the value was read.
// Representations without a case are shown in decimal.
QString representationText(const SFeatureSnapshot& s)
{
    switch (s.representation) {
    case eHex: return hexText(s.intValue);
    case eIpv4: return ipv4Text(s.intValue);
    case eMac: return macText(s.intValue);
    default: return QString::number(s.intValue);
    }
}

// Accepts hexadecimal with or without 0x, so "0x1F" and "1f" both give 31. `v` is left untouched
// on failure.
bool parseHex(const QString& text, int64_t& v)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    // Sixteen hex digits fill 64 bits. Parsing as unsigned lets sixteen F digits through and the
    // cast makes them -1, which matches hexText.
    if (t.isEmpty() || t.size() > 16)
        return false;
    bool ok = false;
    const quint64 parsed = t.toULongLong(&ok, 16);
    if (ok)
        v = static_cast<int64_t>(parsed);
    return ok;
}

// Colons and dashes are dropped wherever they stand, so plain digits pass too. Twelve hex digits
// are 48 bits, so the result cannot turn negative. `v` changes only on success.
bool parseMac(const QString& text, int64_t& v)
{
    QString digits = text.trimmed();
    digits.remove(QChar(':'));
    digits.remove(QChar('-'));
    if (digits.size() != 12)
        return false;
    bool ok = false;
    const quint64 parsed = digits.toULongLong(&ok, 16);
    if (ok)
        v = static_cast<int64_t>(parsed);
    return ok;
}

// Builds the tool tip from the snapshot alone, without asking the device. Categories and
// enumerations return early with their own texts; the other types share the head, a middle part by
// type and the tail.
QString creationToolTip(const SFeatureSnapshot& s)
{
    if (s.type == eCategory) {
        return head(s) + label(QStringLiteral("Category Name: ")) + value(s.sdkDisplayName.toHtmlEscaped()) + BR +
               label(QStringLiteral("Type: ")) + value(QStringLiteral("Category")) + BR +
               label(QStringLiteral("Name Space: ")) + value(nameSpaceText(s.nameSpace));
    }
    if (s.type == eEnum)
        return s.enumToolTip;
    QString middle;
    switch (s.type) {
    case eInt:
        // An integer whose value was not read shows neither range nor increment; a float depends
        // on its range alone.
        if (s.intRead) {
            const QString range = s.intRangeRead ? label(QStringLiteral("Min: ")) % value(QString::number(s.intMin)) %
                                                       BR % label(QStringLiteral("Max: ")) %
                                                       value(QString::number(s.intMax)) % BR
                                                 : QString();
            middle = range % label(QStringLiteral("Increment: ")) % value(QString::number(step(s))) % BR % BR;
        }
        break;
    case eFloat:
        if (s.floatRangeRead)
            middle = label(QStringLiteral("Min: ")) % value(twoDecimals(s.floatMin)) % BR %
                     label(QStringLiteral("Max: ")) % value(twoDecimals(s.floatMax)) % BR % BR;
        break;
    case eString:
        middle = stringBlock(s);
        break;
    case eRegister:
        middle = label(QStringLiteral("Length:")) % value(QString::number(s.regLength)) % QLatin1String(" Bytes") % BR %
                 BR;
        break;
    default:
        break;
    }
    if (s.type != eBool)
        return head(s) % middle % tail(s, s.type, false);
    // The QString return type turns the sum into a string at once. A deduced type would be the
    // lazy builder, which refers to temporaries that end with the return.
    const auto entry = [](const char* name, int number) -> QString {
        return label(QStringLiteral("Enum Entry Name: ")) % value(QLatin1String(name)) % BR %
               label(QStringLiteral("Enum Entry Value: ")) % value(QString::number(number)) % BR % BR;
    };
    return head(s) % middle % tail(s, s.type, false) % BR % BR % entry("False", 0) % entry("True", 1);
}

// `code` picks the middle part and the type word, while the values come from the snapshot. Unlike
// creationToolTip, it shows an integer's increment even when the value was not read, and has no
// special text for enumerations, categories or booleans.
QString refreshToolTip(const SFeatureSnapshot& s, int code)
{
    QString out = head(s);
    if (code == eInt) {
        if (s.intRangeRead)
            out += label(QStringLiteral("Min: ")) + value(QString::number(s.intMin)) + BR + label(QStringLiteral("Max: ")) +
                   value(QString::number(s.intMax)) + BR;
        out += label(QStringLiteral("Increment: ")) + value(QString::number(step(s))) + BR + BR;
    } else if (code == eFloat) {
        // Limits have six significant digits here instead of two decimals: 0.001 stays "0.001",
        // where creationToolTip shows "0.00".
        if (s.floatRangeRead)
            out += label(QStringLiteral("Min: ")) + value(QString::number(s.floatMin, 'g', 6)) + BR +
                   label(QStringLiteral("Max: ")) + value(QString::number(s.floatMax, 'g', 6)) + BR + BR;
    } else if (code == eString && s.type == eString) {
        out += stringBlock(s);
    }
    return out + tail(s, code, true);
}

} // namespace featuretree
