/*
 * Builds an in-memory feature model from JSON camera descriptions and holds them to fixed limits
 * while reading. load reads the named file, applies it with parse, then applies the parts beside
 * it, and ends with finish; parse goes down into an extended description first, so later content
 * overrides its bases. Features are kept by name in m_features, with m_index beside it for lookups
 * and for knowing which children a category lists. Removals and renamings are gathered during
 * parsing and take effect in finish, which also rebuilds the index, the selector back links and
 * the listing order. One budget counts across the whole set, and a step that fails makes load
 * return null.
 */
#include "SimModel.h"
#include "JsonReader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <set>
#include <unordered_set>

namespace Corvan {
namespace GenICam {
namespace Sim {

namespace {

// Bound for a single file. The files of one description together are held to
// kMaxDescriptionSetBytes as well, which readFile checks separately.
constexpr int kMaxDescriptionBytes = 4 * 1024 * 1024;
constexpr int64_t kMaxAddress = 0xFFFFFFFFLL;
// About 40 times what the largest model has.
constexpr int kMaxFeatures = 10000;

using tavrin::JsonRef;

// The text of a string value, empty for any other.
CString str(const JsonRef& v) { return v.toStdString(); }

// A value as the messages show it.
CString shown(const JsonRef& v) { return v.toQt().toVariant().toString().toStdString(); }

// Length of UTF-8 text in UTF-16 units (what a QString of it holds).
int64_t utf16Size(const JsonRef& text)
{
    // Works on the raw UTF-8 bytes, so keys can be charged to the budget without building a
    // QString for each.
    const char* p = text.textData();
    int64_t units = 0;
    for (int i = 0; i < text.textSize(); ++i) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative and the
        // comparison with 0xF0 below would fail.
        const uint8_t b = uint8_t(p[i]);
        // Continuation bytes have the form 10xxxxxx and add nothing. A two-byte "é" gives 1 unit;
        // a four-byte character starting with 0xF0 gives 1 here and 1 more on the next line,
        // matching its surrogate pair.
        units += (b & 0xC0) != 0x80 ? 1 : 0; // one a character
        units += b >= 0xF0 ? 1 : 0;           // two beyond U+FFFF
    }
    return units;
}

// A number within [lo, hi], compared as a double before any conversion (lo and hi are exact as doubles).
bool wholeDoubleIn(double d, int64_t lo, int64_t hi, int64_t& out)
{
    // NaN needs the isfinite test: both comparisons with it are false, so it would otherwise pass
    // as within the range.
    if (!std::isfinite(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi))
        return false;
    // The bounds above keep this conversion defined, as a double beyond int64_t may not be cast.
    // The fraction is cut toward zero, so 2.7 gives 2.
    out = static_cast<int64_t>(d);
    return true;
}

// The JSON form of wholeDoubleIn. Text such as "5" is refused rather than converted, and `out`
// keeps its value on failure, which callers use to preset a default.
bool wholeIn(const JsonRef& v, int64_t lo, int64_t hi, int64_t& out)
{
    return v.isDouble() && wholeDoubleIn(v.toDouble(), lo, hi, out);
}

// Makes a readable label from a feature or entry name by putting a space before a capital that
// follows a small letter. "ExposureTime" becomes "Exposure Time", while "ROIWidth" stays as it is
// because the W follows another capital.
CString splitCamel(const CString& name)
{
    CString out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // Casting to unsigned char is required: isupper and islower are undefined for negative
        // values, which the bytes of non-ASCII names can be.
        if (i > 0 && std::isupper(static_cast<unsigned char>(c)) && std::islower(static_cast<unsigned char>(name[i - 1])))
            out += ' ';
        out += c;
    }
    return out;
}

// Maps the type word of a description to its feature code. An unrecognized word gives
// eFeatureUnknown, which addFeature turns into an error once the properties are applied.
int32_t typeCode(const JsonRef& t)
{
    if (t.textEquals("int")) return eFeatureInt;
    if (t.textEquals("float")) return eFeatureFloat;
    if (t.textEquals("enum")) return eFeatureEnum;
    if (t.textEquals("bool")) return eFeatureBool;
    if (t.textEquals("string")) return eFeatureString;
    if (t.textEquals("command")) return eFeatureCommand;
    if (t.textEquals("category")) return eFeatureCategory;
    if (t.textEquals("register")) return eFeatureRegister;
    return eFeatureUnknown;
}

// A representation by name, or by its number (false when the number is none).
bool repCode(const JsonRef& v, uint32_t& out)
{
    if (v.isDouble()) {
        int64_t code = 0;
        // A number must be one of the codes from eRepLinear to eRepUndefined, so the cast to
        // uint32_t below cannot change it.
        if (!wholeIn(v, eRepLinear, eRepUndefined, code))
            return false;
        out = static_cast<uint32_t>(code);
        return true;
    }
    // Only the number form can fail. A word that matches none of these falls through to
    // eRepLinear.
    out = v.textEquals("hex") ? eRepHexNumber : v.textEquals("ip") ? eRepIPV4Address : v.textEquals("mac") ? eRepMACAddress
        : v.textEquals("log") ? eRepLogarithmic : v.textEquals("pure") ? eRepPureNumber : eRepLinear;
    return true;
}

// A register address as a number or as text ("0x4E05DA20"); false when it is
// neither or beyond 32 bits.
bool parseAddress(const JsonRef& v, uint64_t& out)
{
    int64_t number = 0;
    if (v.isDouble()) {
        if (!wholeIn(v, 0, kMaxAddress, number))
            return false;
        out = static_cast<uint64_t>(number);
        return true;
    }
    // Trimmed first, so that the sign test below sees the first real character. Characters outside
    // Latin-1 are replaced, which strtoull then stops at.
    const QByteArray text = QString::fromUtf8(v.textData(), v.textSize()).trimmed().toLatin1();
    // strtoull accepts a sign and wraps a negative number to a huge unsigned one, so signs are
    // refused before it runs.
    if (text.isEmpty() || text.startsWith('-') || text.startsWith('+'))
        return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    // Base 0 lets the prefix choose: "0x10" is 16, "010" is octal 8 and "10" is ten.
    const unsigned long long a = std::strtoull(text.constData(), &end, 0);
    // `end` has to reach the terminator, so text with a tail such as "12g" is refused instead of
    // being read as 12.
    if (errno != 0 || !end || *end != '\0' || a > uint64_t(kMaxAddress))
        return false;
    out = a;
    return true;
}

// Bounds of what a description may ask for.
constexpr int kMaxEntries = 4096;
constexpr uint32_t kMaxStringLength = 1 << 20;
constexpr int64_t kMaxRegisterLength = 1 << 20;
// The largest int64_t is not exact as a double: it rounds up to 2^63, which would pass the range
// test and then not fit the cast. This bound also leaves room for the small sums made when entries
// are numbered.
constexpr int64_t kMaxInteger = 9000000000000000000LL; // inside int64_t, exact as a double

// A JSON number that fits a 64-bit integer; false (and `error`) otherwise.
bool int64Of(const JsonRef& v, const CString& feature, const char* what, int64_t& out, CString* error)
{
    // The message is the same for a value that is not a number at all, since wholeIn refuses both.
    // `error` may be null; the result alone then tells of the failure.
    if (!wholeIn(v, -kMaxInteger, kMaxInteger, out)) {
        if (error) *error = "feature " + feature + ": " + what + " " + shown(v) +
                            " is outside the 64-bit integer range";
        return false;
    }
    return true;
}

// A number of a feature within lo..hi; false (and `error`) otherwise.
bool numberOf(const JsonRef& v, const CString& feature, const char* what, int64_t lo, int64_t hi, int64_t& out,
              CString* error)
{
    // Tries the value first and builds the message only on failure. `out` is untouched when the
    // number is refused.
    if (wholeIn(v, lo, hi, out))
        return true;
    if (error) *error = "feature " + feature + ": " + what + " " + shown(v) +
                        " outside " + std::to_string(lo) + ".." + std::to_string(hi);
    return false;
}

using Budget = SimModel::Budget;

// A list of names of a feature, at most kMaxEntries long.
bool namesOf(const JsonRef& v, const CString& feature, const char* what, TVector<CString>& out, Budget& budget,
             CString* error)
{
    const JsonRef a = v.toArray();
    // The length is checked before `out` is cleared, so a list that is too long costs no copying.
    if (a.size() > kMaxEntries) {
        if (error) *error = "feature " + feature + ": more than " + std::to_string(kMaxEntries) + " " + what;
        return false;
    }
    // A list in an override replaces the earlier one whole; names are not merged.
    out.clear();
    for (int i = 0; i < a.size(); ++i) {
        out.push_back(str(a.at(i)));
        // Each name is charged right after it is copied, so a long list stops at the name that
        // exceeds the budget.
        if (!budget.spend(1, int64_t(out.back().size()), error))
            return false;
    }
    return true;
}

// A text of a feature, counted.
bool textOf(const JsonRef& v, CString& out, Budget& budget, CString* error)
{
    // Charges the text but no entry, because the feature that owns it has already been counted as
    // one.
    out = str(v);
    return budget.spend(0, int64_t(out.size()), error);
}

// Fills the fields present in `o` (used for full definitions and overrides);
// false with `error` when a count or number is beyond what a description may hold.
bool applyProps(SimFeature& f, const JsonRef& o, Budget& budget, CString* error)
{
    // A property missing from `o` keeps its value in `f`, which lets one function serve new
    // definitions and overrides. f.name must be set beforehand, as the messages use it. On failure
    // `f` may be partly changed; load then drops the whole model.
    if (o.contains("type")) f.type = typeCode(o.value("type"));
    for (const auto& text : {std::make_pair("display", &f.display), std::make_pair("zh", &f.zh),
                             std::make_pair("desc", &f.description), std::make_pair("tip", &f.toolTip),
                             std::make_pair("unit", &f.unit), std::make_pair("atMost", &f.atMost),
                             std::make_pair("atLeast", &f.atLeast)}) {
        if (o.contains(text.first) && !textOf(o.value(text.first), *text.second, budget, error))
            return false;
    }
    // Read into a 64-bit local first, so the range is checked before the value is narrowed to 32
    // bits.
    if (o.contains("vis")) {
        int64_t vis = 0;
        if (!numberOf(o.value("vis"), f.name, "vis", eVisibilityBeginner, eVisibilityInvisible, vis, error))
            return false;
        f.visibility = static_cast<int32_t>(vis);
    }
    if (o.contains("rep") && !repCode(o.value("rep"), f.representation)) {
        if (error) *error = "feature " + f.name + ": rep " + shown(o.value("rep")) +
                            " outside " + std::to_string(eRepLinear) + ".." + std::to_string(eRepUndefined);
        return false;
    }
    if (o.contains("ns")) f.nameSpace = o.value("ns").textEquals("Standard") ? eNameSpaceStandard : eNameSpaceCustom;
    if (o.contains("streamable")) f.streamable = o.value("streamable").toBool();
    // "NI" clears all four flags, and "NA" leaves only implemented set. "RO" takes away writing
    // and "WO" reading; any other word gives both, so an override can also restore access.
    if (o.contains("access")) {
        const JsonRef a = o.value("access");
        f.implemented = !a.textEquals("NI");
        f.available = !a.textEquals("NI") && !a.textEquals("NA");
        f.readable = f.available && !a.textEquals("WO");
        f.writable = f.available && !a.textEquals("RO");
    }
    // An override that gives one bound keeps the other.
    if (o.contains("min")) {
        // One bound is enough to mark the feature as having a range; the other then holds whatever
        // it had before.
        f.hasRange = true;
        if (!int64Of(o.value("min"), f.name, "min", f.imin, error))
            return false;
        // Both forms are kept because the type decides later which one counts: a min of 0.5 gives
        // imin 0 and fmin 0.5. The integer check comes first, so a bound of a float feature must
        // lie within the 64-bit range too.
        f.fmin = o.value("min").toDouble();
    }
    if (o.contains("max")) {
        f.hasRange = true;
        if (!int64Of(o.value("max"), f.name, "max", f.imax, error))
            return false;
        f.fmax = o.value("max").toDouble();
    }
    if (o.contains("inc")) {
        int64_t inc = 1;
        if (!int64Of(o.value("inc"), f.name, "inc", inc, error))
            return false;
        // Zero or negative steps become 1, so the stored step is at least 1.
        f.inc = std::max<int64_t>(1, inc);
    }
    if (o.contains("maxLen")) {
        int64_t len = 0;
        if (!numberOf(o.value("maxLen"), f.name, "maxLen", 0, kMaxStringLength, len, error))
            return false;
        f.maxLen = static_cast<uint32_t>(len);
    }
    if (o.value("entries").toArray().size() > kMaxEntries) {
        if (error) *error = "feature " + f.name + ": more than " + std::to_string(kMaxEntries) + " entries";
        return false;
    }
    if (o.contains("length") && !numberOf(o.value("length"), f.name, "length", 0, kMaxRegisterLength, f.regLength, error))
        return false;
    if (o.contains("entries")) {
        f.entries.clear();
        // The value for the next entry that gives none. ["Off", ["On", 5], "Auto"] is numbered 0,
        // 5 and 6.
        int64_t next = 0;
        const JsonRef entries = o.value("entries").toArray();
        for (int i = 0; i < entries.size(); ++i) {
            const JsonRef e = entries.at(i);
            SimEntry entry;
            if (e.isString()) {
                entry.symbol = str(e);
                entry.value = next;
            } else {
                // The long form is [symbol, value, Chinese text], with the last two optional. A
                // second item that is not a number leaves the running value in place.
                const JsonRef a = e.toArray();
                entry.symbol = str(a.at(0));
                entry.value = next;
                if (a.size() > 1 && a.at(1).isDouble() && !int64Of(a.at(1), f.name, "entry value", entry.value, error))
                    return false;
                if (a.size() > 2) entry.zh = str(a.at(2));
            }
            entry.display = splitCamel(entry.symbol);
            if (entry.zh.empty()) entry.zh = entry.display;
            // Cannot overflow: a given value is at most 9e18, and at most 4096 entries count on
            // from it.
            next = entry.value + 1;
            if (!budget.spend(1, int64_t(entry.symbol.size() + entry.display.size() + entry.zh.size()), error))
                return false;
            f.entries.push_back(entry);
        }
    }
    if (o.contains("entryRange")) { // {"prefix": "Region", "from": 1, "count": 10, "zh": "区域"}
        const JsonRef r = o.value("entryRange").toObject();
        // A range replaces the list, including one read from "entries" just above in the same
        // object.
        f.entries.clear();
        // Defaults when the keys are missing: names count from 1 and values from 0, so the example
        // above makes Region1 with value 0 up to Region10 with value 9. "count" has no default and
        // must be given.
        int64_t from = 1, valueFrom = 0, count = 0;
        if (!numberOf(r.value("count"), f.name, "entryRange count", 0, kMaxEntries, count, error) ||
            (r.contains("from") && !int64Of(r.value("from"), f.name, "entryRange from", from, error)) ||
            (r.contains("valueFrom") && !int64Of(r.value("valueFrom"), f.name, "entryRange valueFrom", valueFrom, error)))
            return false;
        // Every entry repeats the prefix and the Chinese text, and a number of up to 20 digits.
        const int64_t each = 2 * (int64_t(str(r.value("prefix")).size()) + 20) + int64_t(str(r.value("zh")).size()) + 20;
        // Charged as an upper estimate before anything is built, so a range that is too large is
        // refused at no cost. The prefix "Region" with a six-byte Chinese text gives 2 * (6 + 20)
        // + 6 + 20 = 78 bytes an entry, 780 for ten.
        if (!budget.spend(count, count * each, error))
            return false;
        // |from|, |valueFrom| <= 9e18 and count <= 4096: no sum below overflows.
        for (int64_t k = 0; k < count; ++k) {
            SimEntry entry;
            entry.symbol = str(r.value("prefix")) + std::to_string(from + k);
            entry.value = valueFrom + k;
            entry.display = entry.symbol;
            entry.zh = str(r.value("zh")) + std::to_string(from + k);
            f.entries.push_back(entry);
        }
    }
    if (o.contains("selects") && !namesOf(o.value("selects"), f.name, "selected features", f.selects, budget, error))
        return false;
    if (o.contains("completion")) {
        if (!parseAddress(o.value("completion"), f.completionRegister)) {
            if (error) *error = "feature " + f.name + ": completion register " +
                                shown(o.value("completion")) +
                                " is not an address of 32 bits";
            return false;
        }
        // A completion register implies a long-running feature. "long" is read after this and has
        // the last word when both are given.
        f.longRunning = true;
    }
    if (o.contains("long")) f.longRunning = o.value("long").toBool();
    // The size is checked before the old effects are cleared and new ones are copied.
    if (o.contains("effects") && o.value("effects").toObject().size() > kMaxEntries) {
        if (error) *error = "feature " + f.name + ": more than " + std::to_string(kMaxEntries) + " effects";
        return false;
    }
    if (o.contains("effects")) {
        f.effects.clear();
        const JsonRef e = o.value("effects").toObject();
        for (int i = 0; i < e.size(); ++i) {
            const JsonRef value = e.memberAt(i);
            CString& effect = f.effects[str(e.keyAt(i))];
            // A value that is not text is stored as QString::number writes it, with up to six
            // significant digits: 0.25 becomes "0.25".
            effect = value.isString() ? str(value) : QString::number(value.toDouble()).toStdString();
            // Keys are counted in UTF-16 units and values in bytes, so the two parts of this sum
            // use different measures of length.
            if (!budget.spend(1, utf16Size(e.keyAt(i)) + int64_t(effect.size()), error))
                return false;
        }
    }
    if (o.contains("updates") && !namesOf(o.value("updates"), f.name, "updates", f.updates, budget, error))
        return false;
    if (o.contains("requires")) {
        // A pair: the name of the feature this one depends on, then the value it has to have.
        // finish carries the name along when that feature is renamed.
        const JsonRef r = o.value("requires").toArray();
        if (!textOf(r.at(0), f.requiresFeature, budget, error) || !textOf(r.at(1), f.requiresValue, budget, error))
            return false;
    }
    if (o.contains("volatile")) f.volatileValue = o.value("volatile").toBool();
    if (o.contains("persistent")) f.persistent = o.value("persistent").toBool();
    if (o.contains("tunes") && !namesOf(o.value("tunes"), f.name, "tunes", f.tunes, budget, error))
        return false;
    return true;
}

// Reads a JSON value into the one field of `out` that the feature's type uses and leaves the
// others alone. The type and the entries must already be in place, so callers run applyProps
// first.
bool applyValue(SimFeature& f, const JsonRef& v, SimValue& out, CString* error)
{
    switch (f.type) {
    case eFeatureInt:
        if (!int64Of(v, f.name, "value", out.i, error))
            return false;
        break;
    case eFeatureFloat:
        out.f = v.toDouble();
        break;
    case eFeatureBool:
        out.i = v.toBool() ? 1 : 0;
        break;
    case eFeatureString:
        out.s = str(v);
        break;
    case eFeatureEnum:
        if (v.isString()) {
            // An unknown symbol leaves `out.i` as it was and is not an error. Where two entries
            // share a symbol, the last one wins.
            const CString symbol = str(v);
            for (const auto& e : f.entries)
                if (e.symbol == symbol)
                    out.i = e.value;
        } else if (!int64Of(v, f.name, "value", out.i, error)) {
            return false;
        }
        break;
    // Categories, commands and registers carry no initial value, so one given for them is ignored.
    default:
        break;
    }
    return true;
}

// Initial values by the first selector's entry symbol.
bool applyPerEntry(SimFeature& f, const JsonRef& o, Budget& budget, CString* error)
{
    const JsonRef per = o.value("perEntry").toObject();
    for (int i = 0; i < per.size(); ++i) {
        // Starts from the general initial value, so callers must have settled f.initial before
        // this runs. An existing entry for the same symbol is replaced; others stay.
        SimValue v = f.initial;
        if (!applyValue(f, per.memberAt(i), v, error))
            return false;
        if (!budget.spend(1, utf16Size(per.keyAt(i)) + int64_t(v.s.size()), error))
            return false;
        f.perEntry[str(per.keyAt(i))] = v;
    }
    return true;
}

} // namespace

// Adds first and checks after, and nothing is ever given back: content that a later file replaces
// or removes still counts. Callers therefore have to stop at the first false.
bool SimModel::Budget::spend(int64_t moreEntries, int64_t moreText, CString* error)
{
    entries += moreEntries;
    textBytes += moreText;
    if (entries > kMaxDescriptionEntries) {
        if (error) *error = "camera description holds more than " + std::to_string(kMaxDescriptionEntries) +
                            " features, entries and names in all";
        return false;
    }
    if (textBytes > kMaxDescriptionTextBytes) {
        if (error) *error = "camera description holds more than " +
                            std::to_string(kMaxDescriptionTextBytes / (1024 * 1024)) + " MB of names and texts in all";
        return false;
    }
    return true;
}

bool SimModel::readFile(const CString& path, tavrin::JsonTree& out, CString* error)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = "cannot open camera description " + path;
        return false;
    }
    // Read one byte past the bound: a file that grows meanwhile is still refused.
    const QByteArray text = file.read(kMaxDescriptionBytes + 1);
    if (text.size() > kMaxDescriptionBytes) {
        if (error) *error = "camera description " + path + " is larger than " +
                            std::to_string(kMaxDescriptionBytes / (1024 * 1024)) + " MB";
        return false;
    }
    // The sum runs over every file read for this model, so many files that each pass the limit
    // above can still be refused together. A base reached twice counts twice.
    m_budget.bytesRead += text.size();
    if (m_budget.bytesRead > kMaxDescriptionSetBytes) {
        if (error) *error = "camera description " + m_name + " with its bases and parts is larger than " +
                            std::to_string(kMaxDescriptionSetBytes / (1024 * 1024)) + " MB in all";
        return false;
    }
    QJsonParseError pe;
    // Valid JSON is not enough: the root must be an object, because parse looks up its keys.
    if (!out.parse(text, &pe) || !out.root().isObject()) {
        if (error) *error = "camera description " + path + " is not a JSON object: " + pe.errorString().toStdString();
        return false;
    }
    return true;
}

// Runs the steps in their required order and hands out the model only when all succeed. finish has
// to come after the last part, since any part may still remove or rename features.
std::shared_ptr<SimModel> SimModel::load(const CString& folder, const CString& file, CString* error)
{
    auto model = std::make_shared<SimModel>();
    // Set before the first read, because the size message in readFile names the model.
    model->m_name = file;
    tavrin::JsonTree root;
    if (!model->readFile(folder + "/" + file, root, error))
        return nullptr;
    if (!model->parse(root.root(), folder, 0, error))
        return nullptr;
    // Releases the tree before the parts are read. References into it are invalid from here on.
    root = tavrin::JsonTree(); // one file's tree at a time
    if (!model->parseParts(folder, file, 0, error))
        return nullptr;
    if (!model->finish(error))
        return nullptr;
    // Checked after finish, so removing or renaming a feature can take the root away or supply it.
    if (!model->find("Root")) {
        if (error) *error = "camera description " + file + " has no Root category";
        return nullptr;
    }
    return model;
}

// Applies one description on top of what the model holds already. Sections run in a fixed order:
// base, identity, tree, additions, overrides. An override can therefore address a feature added by
// the same file, and all of them use the names from before any renaming.
bool SimModel::parse(const JsonRef& root, const CString& folder, int depth, CString* error)
{
    if (root.contains("extends")) {
        // load starts at depth 0, so a chain of five bases is accepted and a sixth is refused. A
        // description that extends itself ends here too instead of recursing forever.
        if (depth > 4) {
            if (error) *error = "camera descriptions extend too deeply";
            return false;
        }
        tavrin::JsonTree base;
        const CString baseFile = str(root.value("extends"));
        // A base must be a plain name in the same folder. Any ".." is refused, even inside a
        // longer name.
        if (baseFile.find('/') != CString::npos || baseFile.find("..") != CString::npos) {
            if (error) *error = "camera description names a base outside its folder: " + baseFile;
            return false;
        }
        // The base is applied in full before this file's own sections, and its parts follow below,
        // so the values given here win over both.
        if (!readFile(folder + "/" + baseFile, base, error) || !parse(base.root(), folder, depth + 1, error))
            return false;
        base = tavrin::JsonTree();
        if (!parseParts(folder, baseFile, depth + 1, error))
            return false;
    }
    const JsonRef id = root.value("identity").toObject();
    // Each field is taken on its own: one that is missing here keeps what the base gave.
    if (id.contains("vendor")) m_identity.vendor = str(id.value("vendor"));
    if (id.contains("model")) m_identity.model = str(id.value("model"));
    if (id.contains("version")) m_identity.version = str(id.value("version"));
    if (id.contains("manufacture")) m_identity.manufacture = str(id.value("manufacture"));
    if (id.contains("protocolVersion")) m_identity.protocolVersion = str(id.value("protocolVersion"));
    if (id.contains("family")) m_identity.family = str(id.value("family"));

    if (root.contains("tree")) {
        // A tree starts the features afresh and discards those of the base. Identity, blocks and
        // pending removals or renamings from the base remain. Numbering restarts with the emptied
        // index, which keeps the child bit sets short.
        m_features.clear();
        m_index.clear();
        m_numbered = 0;
        if (!addFeature(root.value("tree").toObject(), CString(), error))
            return false;
    }
    const JsonRef adds = root.value("add").toArray();
    if (adds.size() > kMaxFeatures) {
        if (error) *error = "camera description adds more than " + std::to_string(kMaxFeatures) + " features";
        return false;
    }
    // Links come in runs below one category: its lookup is kept while the adds only link
    // (features do not move in the map; an added feature may be the next parent).
    CString lastParent;
    Indexed* lastFound = nullptr;
    for (int i = 0; i < adds.size(); ++i) {
        const JsonRef ao = adds.at(i).toObject();
        // Each item costs one entry even when it only links. A new feature is charged once more in
        // addFeature.
        if (!m_budget.spend(1, 0, error))
            return false;
        const CString parent = str(ao.value("parent"));
        // An empty or unknown parent is an error here, so an addition cannot create a second root.
        Indexed* p = lastFound && parent == lastParent ? lastFound : lookup(parent);
        if (!p) {
            if (error) *error = "description adds below unknown category " + parent;
            return false;
        }
        lastParent = parent;
        lastFound = p;
        if (ao.contains("link")) { // an existing feature listed under one more category
            const CString linked = str(ao.value("link"));
            const Indexed* child = lookup(linked);
            if (!child) {
                if (error) *error = "description links unknown feature " + linked;
                return false;
            }
            // Linking the same child twice below one category changes nothing, as addChild lists
            // it once.
            addChild(*p, *child);
            continue;
        }
        if (!addFeature(ao.value("feature").toObject(), parent, error))
            return false;
    }
    const JsonRef overrides = root.value("override").toObject();
    for (int i = 0; i < overrides.size(); ++i) {
        const CString name = str(overrides.keyAt(i));
        const JsonRef o = overrides.memberAt(i).toObject();
        SimFeature* f = find(name);
        if (!f) {
            if (error) *error = "description overrides unknown feature " + name;
            return false;
        }
        // Properties go first because the value and the per-entry values below depend on the type
        // and entries they may change.
        if (!m_budget.spend(1, utf16Size(overrides.keyAt(i)), error) || !applyProps(*f, o, m_budget, error))
            return false;
        if (o.contains("value") && !applyValue(*f, o.value("value"), f->initial, error))
            return false;
        if (!applyPerEntry(*f, o, m_budget, error))
            return false;
    }
    const JsonRef remove = root.value("remove").toArray();
    const JsonRef rename = root.value("rename").toObject();
    // Each removal and renaming visits every feature when the description is finished.
    if (m_remove.size() + std::size_t(remove.size()) > std::size_t(kMaxRenamesOrRemovals) ||
        m_rename.size() + std::size_t(rename.size()) > std::size_t(kMaxRenamesOrRemovals)) {
        if (error) *error = "camera description removes or renames more than " +
                            std::to_string(kMaxRenamesOrRemovals) + " features";
        return false;
    }
    for (int i = 0; i < remove.size(); ++i) {
        m_remove.push_back(str(remove.at(i)));
        if (!m_budget.spend(1, int64_t(m_remove.back().size()), error))
            return false;
    }
    for (int i = 0; i < rename.size(); ++i) {
        // A later file that renames the same feature again replaces the earlier target instead of
        // chaining to it.
        CString& to = m_rename[str(rename.keyAt(i))];
        to = str(rename.memberAt(i));
        if (!m_budget.spend(1, utf16Size(rename.keyAt(i)) + int64_t(to.size()), error))
            return false;
    }
    const JsonRef blocks = root.value("blocks").toObject();
    for (int i = 0; i < blocks.size(); ++i) {
        const CString key = str(blocks.keyAt(i));
        // Register presets ("registers...": address to a 32-bit value) are numbers the reader keeps.
        if (key.compare(0, 9, "registers") == 0) {
            const JsonRef presets = blocks.memberAt(i).toObject();
            for (int r = 0; r < presets.size(); ++r) {
                int64_t value = 0;
                // Only checks the range here. The number itself is stored with the whole block
                // further down.
                if (!wholeIn(presets.memberAt(r), 0, 0xFFFFFFFFLL, value)) {
                    if (error) *error = "camera description block " + key + ": register " + str(presets.keyAt(r)) +
                                        " value " + shown(presets.memberAt(r)) + " outside 0..4294967295";
                    return false;
                }
            }
        }
        m_blocks.insert(QString::fromStdString(key), blocks.memberAt(i).toQt());
    }
    // Kept as Qt's values: what the reader's blocks, files and stream settings are read from.
    for (const auto& kept : {std::make_pair("files", &m_files), std::make_pair("stream", &m_stream)}) {
        const JsonRef o = root.value(kept.first).toObject();
        for (int i = 0; i < o.size(); ++i)
            kept.second->insert(QString::fromStdString(str(o.keyAt(i))), o.memberAt(i).toQt());
    }
    return true;
}

// Applies the extra files that belong to `file`: for "cam.json" these are the *.json files in the
// folder "cam.d". They are taken in name order, so where two parts set the same property the later
// name wins.
bool SimModel::parseParts(const CString& folder, const CString& file, int depth, CString* error)
{
    constexpr int kMaxParts = 64;
    QString stem = QString::fromStdString(file);
    if (stem.endsWith(QLatin1String(".json")))
        stem.chop(5);
    const QDir dir(QString::fromStdString(folder) + "/" + stem + ".d");
    // Parts are optional: without the folder there is nothing to apply.
    if (!dir.exists())
        return true;
    const QStringList parts = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (parts.size() > kMaxParts) {
        if (error) *error = "camera description " + file + " has more than 64 parts";
        return false;
    }
    for (const QString& part : parts) {
        tavrin::JsonTree tree;
        const CString path = dir.filePath(part).toStdString();
        if (!readFile(path, tree, error))
            return false;
        const JsonRef o = tree.root();
        // Parts are meant to extend what is loaded, and a tree would wipe it. Refusing "extends"
        // also means the depth handed on below is never used to go deeper.
        if (o.contains("extends") || o.contains("tree")) {
            if (error) *error = "description part " + path + " may only add, override, remove, rename, blocks, files, stream";
            return false;
        }
        if (!parse(o, folder, depth + 1, error)) {
            // Puts the part's path before the message from parse, which knows only feature names.
            if (error) *error = "in " + path + ": " + *error;
            return false;
        }
    }
    return true;
}

// Adds a feature and, by recursion, its children, or replaces the definition of a name already
// present. The children are stored first and the feature last, so a failure halfway leaves the
// children in the model, which load then discards.
bool SimModel::addFeature(const JsonRef& o, const CString& parent, CString* error)
{
    const CString name = str(o.value("name"));
    if (name.empty()) {
        if (error) *error = "feature without a name below " + parent;
        return false;
    }
    const bool isNew = !m_index.count(name);
    // Counts the stored features and the ancestors still waiting to be stored. Without the second
    // number a deep tree could pass the limit unnoticed. Replacing an existing feature takes no
    // new place.
    if (isNew && m_features.size() + std::size_t(m_pendingFeatures) >= std::size_t(kMaxFeatures)) {
        if (error) *error = "camera description has more than " + std::to_string(kMaxFeatures) + " features";
        return false;
    }
    // A category goes in after its children: its place is held while they are added.
    struct Pending {
        int& count;
        bool held;
        // Runs on every return, including the early ones on error, so a held place is always
        // released.
        ~Pending() { count -= held ? 1 : 0; }
    } pending{m_pendingFeatures, isNew};
    m_pendingFeatures += isNew ? 1 : 0;
    SimFeature f;
    f.name = name;
    if (!m_budget.spend(1, int64_t(name.size()), error) || !applyProps(f, o, m_budget, error))
        return false;
    if (f.type == eFeatureUnknown) {
        if (error) *error = "feature " + name + " has an unknown type";
        return false;
    }
    if (f.type == eFeatureCategory || f.type == eFeatureCommand) {
        // A command without an "access" key cannot be read by default, while a category ends up
        // readable and not writable whatever it states.
        if (!o.contains("access")) f.readable = false;
        if (f.type == eFeatureCategory) { f.readable = true; f.writable = false; }
    }
    if (f.display.empty()) f.display = splitCamel(name);
    if (f.zh.empty()) f.zh = f.display;
    // Without a given value the start is the first entry of an enumeration or the lower bound of a
    // number with a range; otherwise the default of SimValue stays.
    if (o.contains("value")) {
        if (!applyValue(f, o.value("value"), f.initial, error))
            return false;
    } else if (f.type == eFeatureEnum && !f.entries.empty()) f.initial.i = f.entries.front().value;
    else if (f.type == eFeatureInt && f.hasRange) f.initial.i = f.imin;
    else if (f.type == eFeatureFloat && f.hasRange) f.initial.f = f.fmin;
    if (f.type == eFeatureString && f.maxLen == 0) f.maxLen = 64;
    // Has to follow the initial value above, which each per-entry value is copied from.
    if (!applyPerEntry(f, o, m_budget, error))
        return false;
    const JsonRef kids = o.value("children").toArray();
    for (int i = 0; i < kids.size(); ++i) {
        const JsonRef ko = kids.at(i).toObject();
        // While a new category's children are added, its own name is not in the index yet, so they
        // find no parent to attach to. The line below lists them in `f` instead.
        if (!addFeature(ko, name, error))
            return false;
        f.children.push_back(str(ko.value("name")));
    }
    // Only a new feature is listed below `parent`. One that is being redefined keeps the places
    // where it is listed already. The test must come before try_emplace puts the name in the
    // index.
    Indexed* p = !parent.empty() && !m_index.count(name) ? lookup(parent) : nullptr;
    SimFeature& stored = m_features[name];
    stored = std::move(f);
    // An existing record keeps its number, so the bits that other categories hold for this child
    // stay true.
    auto placed = m_index.try_emplace(name);
    Indexed& indexed = placed.first->second;
    if (placed.second)
        indexed.number = m_numbered++;
    indexed.feature = &stored;
    indexed.children.clear(); // a new definition, its own children
    for (const CString& k : stored.children)
        if (const Indexed* kid = lookup(k)) // each added above
            countChild(indexed, *kid);
    // Done last, because addChild takes the name from the stored feature.
    if (p)
        addChild(*p, indexed);
    return true;
}

// Gives the index record, with its number and child bits, where find gives just the feature. Null
// for an unknown name.
SimModel::Indexed* SimModel::lookup(const CString& name)
{
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &it->second;
}

// Lists the child by name unless the parent has it already. Both records must point to stored
// features.
void SimModel::addChild(Indexed& parent, const Indexed& child)
{
    if (countChild(parent, child))
        parent.feature->children.push_back(child.feature->name);
}

// Marks the child in the parent's bit set and tells whether it was new, which avoids searching the
// list of names. Child number 70 is bit 6 of word 1, and the set grows to two words if it was
// shorter.
bool SimModel::countChild(Indexed& parent, const Indexed& child)
{
    // Numbers stay below the features a description may hold: at most kMaxFeatures bits.
    const std::size_t word = child.number / 64;
    const uint64_t bit = uint64_t(1) << (child.number % 64);
    if (word >= parent.children.size())
        parent.children.resize(word + 1);
    if (parent.children[word] & bit)
        return false;
    parent.children[word] |= bit;
    return true;
}

// Settles the model once all files are applied. Removals come before renamings, so a removed name
// is free as a new name; the index, back links and order come last because they use the final
// names.
bool SimModel::finish(CString* error)
{
    // One pass over the lists for all removals.
    const std::set<CString> removed(m_remove.begin(), m_remove.end());
    for (const CString& r : removed) {
        m_features.erase(r);
        m_index.erase(r);
    }
    const auto isRemoved = [&removed](const CString& n) { return removed.count(n) != 0; };
    // Drops the removed names from the lists of the rest. Children of a removed category are not
    // removed with it.
    for (auto& kv : m_features) {
        if (removed.empty())
            break;
        auto& c = kv.second.children;
        c.erase(std::remove_if(c.begin(), c.end(), isRemoved), c.end());
        auto& s = kv.second.selects;
        s.erase(std::remove_if(s.begin(), s.end(), isRemoved), s.end());
    }
    // All renamings at once, in one pass over the features and their links: a chain
    // (A to B, B to C) and a swap move each feature once, by the names it had before.
    std::unordered_map<CString, CString> renamed;
    std::set<CString> targets;
    for (const auto& rn : m_rename) {
        if (!m_features.count(rn.first))
            continue; // removed, or never there
        if (rn.second.empty()) {
            if (error) *error = "camera description renames " + rn.first + " to an empty name";
            return false;
        }
        // Two features with one new name would collapse into one, so the second is refused.
        if (!targets.insert(rn.second).second) {
            if (error) *error = "camera description renames two features to " + rn.second;
            return false;
        }
        renamed.emplace(rn.first, rn.second);
    }
    for (const CString& to : targets) {
        // A name in use stays in use unless its feature is renamed too: nothing is overwritten.
        if (m_features.count(to) && !renamed.count(to)) {
            if (error) *error = "camera description renames a feature to " + to + ", which exists";
            return false;
        }
    }
    if (!renamed.empty()) {
        // Looks a name up once and does not follow the result further: with A to B and B to C, a
        // link to A becomes B, not C.
        const auto follow = [&renamed](CString& name) {
            auto it = renamed.find(name);
            if (it != renamed.end())
                name = it->second;
        };
        // Built beside the old map, so a feature that takes another's former name cannot collide
        // with it.
        std::map<CString, SimFeature> features;
        for (auto& kv : m_features) {
            SimFeature& f = kv.second;
            auto it = renamed.find(kv.first);
            if (it != renamed.end()) {
                // The display text is made anew from the new name and replaces one given in the
                // description; the Chinese text stays.
                f.name = it->second;
                f.display = splitCamel(it->second);
            }
            for (auto& c : f.children) follow(c);
            for (auto& s : f.selects) follow(s);
            follow(f.requiresFeature);
            follow(f.atMost);
            follow(f.atLeast);
            // Copied before the move, so the key does not depend on a feature that is being moved
            // from.
            const CString name = f.name;
            features.emplace(name, std::move(f));
        }
        m_features.swap(features);
    }
    // After a renaming the old pointers lead into the map just dropped, so the index must be
    // rebuilt before the next find. The new records get only a feature pointer, without numbers or
    // child bits, so nothing can be added to the model from here on.
    m_index.clear();
    m_index.reserve(m_features.size());
    for (auto& kv : m_features)
        m_index[kv.first].feature = &kv.second;
    // Cleared for all features first, then filled from the other side of the link. Selected names
    // that are not in the model are skipped.
    for (auto& kv : m_features)
        kv.second.selectedBy.clear();
    for (auto& kv : m_features)
        for (const CString& s : kv.second.selects)
            if (SimFeature* t = find(s))
                t->selectedBy.push_back(kv.first);
    // Depth first from "Root" without recursion: links may chain every feature below another.
    m_order.clear();
    m_order.reserve(m_features.size());
    std::unordered_set<const SimFeature*> seen;
    seen.reserve(m_features.size());
    const CString root = "Root";
    // Holds pointers to names inside the features' child lists, and to `root`. They stay valid
    // because nothing changes m_features during the walk.
    std::vector<const CString*> stack{&root};
    while (!stack.empty()) {
        const CString& n = *stack.back();
        stack.pop_back();
        const SimFeature* f = find(n);
        // A feature linked below several categories appears once, at the first place reached, and
        // links that form a circle end here.
        if (!f || !seen.insert(f).second)
            continue;
        m_order.push_back(n);
        // Pushed in reverse, so the first child is on top and is visited first: for children A and
        // B the order is A, all below A, then B.
        for (auto c = f->children.rbegin(); c != f->children.rend(); ++c)
            stack.push_back(&*c);
    }
    // Features that cannot be reached from "Root" still get a place, after all the others.
    for (const auto& kv : m_features)
        if (!seen.count(&kv.second))
            m_order.push_back(kv.first);
    return true;
}

// Null for an unknown name. The result stays owned by the model, and after finish only the new
// names of renamed features are found.
const SimFeature* SimModel::find(const CString& name) const
{
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : it->second.feature;
}

// The same lookup for changing a feature, which overrides and the back links in finish use.
SimFeature* SimModel::find(const CString& name)
{
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : it->second.feature;
}

// The check of wholeIn for code that holds Qt's JSON values, such as the blocks kept by parse.
bool wholeNumberIn(const QJsonValue& v, int64_t lo, int64_t hi, int64_t& out)
{
    return v.isDouble() && wholeDoubleIn(v.toDouble(), lo, hi, out);
}

// Writes the field that the feature's type uses as text. Types without a value give an empty text.
CString valueToText(const SimFeature& f, const SimValue& v)
{
    switch (f.type) {
    case eFeatureInt: return std::to_string(v.i);
    // Ten significant digits: 1234.56789012 is written as "1234.56789", so reading the text back
    // may give a slightly different number.
    case eFeatureFloat: return QString::number(v.f, 'g', 10).toStdString();
    case eFeatureBool: return v.i ? "true" : "false";
    case eFeatureString: return v.s;
    case eFeatureEnum:
        // The first entry with the value gives the symbol. A value without an entry is written as
        // its number, which valueFromText does not accept back.
        for (const auto& e : f.entries)
            if (e.value == v.i)
                return e.symbol;
        return std::to_string(v.i);
    default: return CString();
    }
}

// The counterpart of valueToText, returning false for text that does not fit the type. Integer,
// float and enumeration cases write to `out` before the final check, so its content counts only
// when the result is true.
bool valueFromText(const SimFeature& f, const CString& text, SimValue& out)
{
    const QString t = QString::fromStdString(text).trimmed();
    bool ok = false;
    switch (f.type) {
    case eFeatureInt:
        // Base 0 reads "0x10" as 16 and "010" as octal 8. On failure `out.i` becomes 0.
        out.i = t.toLongLong(&ok, 0);
        return ok;
    case eFeatureFloat:
        out.f = t.toDouble(&ok);
        return ok && std::isfinite(out.f);
    case eFeatureBool:
        if (t == "true" || t == "1") { out.i = 1; return true; }
        if (t == "false" || t == "0") { out.i = 0; return true; }
        return false;
    case eFeatureString:
        // Takes the text as given, not the trimmed copy, since spaces may belong to the value.
        out.s = text;
        return true;
    case eFeatureEnum:
        for (const auto& e : f.entries)
            if (e.symbol == text) { out.i = e.value; return true; }
        // No symbol matched, so the text is tried as a number, which counts only if some entry has
        // that value. Symbols are compared untrimmed, while the number may have spaces around it.
        out.i = t.toLongLong(&ok, 0);
        if (!ok) return false;
        for (const auto& e : f.entries)
            if (e.value == out.i) return true;
        return false;
    default:
        return false;
    }
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
