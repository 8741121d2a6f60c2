// CCameraDevice: XML parameter files (save every readable feature, load them
// back onto a camera of the same model).
#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/CameraDevice_p.h"
#include "LogicProcessor/Device/DeviceResult.h"
#include "LogicProcessor/Device/ParamXmlFile.h"
#include "LogicProcessor/Device/PartialImport.h"
#include "LogicProcessor/Core/QuitSignals.h"

#include "Pellor.h"
#include "SafeWrite.h"

#include <QByteArray>
#include <QDateTime>
#include <QReadLocker>
#include <QThread>

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>

using namespace Corvan::GenICam;

namespace {

// Saves the camera's readable features to an XML file and loads such a file back. Saving runs
// XmlWriter over the feature tree into a TinyXML document, prints it as text and writes that in
// one go. Loading checks the model name, lists elements that do not fit the camera through
// getErrotTypeParams, then lets XmlLoader write values in file order and retry failures within a
// fixed budget. Both directions hold the camera read lock while they use the camera and look at a
// cancel flag as well as the quit request.
constexpr int kMaxTreeDepth = 64;
// The gap between 1.0f and the next float, used by snapToRange as both absolute and relative
// tolerance.
constexpr float kFloatEpsilon = 1.1920929e-7f;

bool readableVisible(CInternalParameterNode& node)
{
    int32_t visibility = eVisibilityInvisible;
    return node.isValid() && node.isReadable() && node.getVisibility(visibility) && visibility < eVisibilityInvisible;
}

// The feature name becomes the tag, and the type name is what a later load compares with the
// camera's own. The element belongs to nobody until the caller links it into a parent, which then
// owns it.
TiXmlElement* featureElement(const std::string& name, int32_t type, const std::string& value)
{
    auto* element = new TiXmlElement(name);
    element->SetAttribute("type", getParamTypeName(type));
    element->SetAttribute("value", value);
    return element;
}

// Save walk over the feature tree.
struct XmlWriter {
    CInternalCameraPtr camera;
    // Borrowed from saveParamsToFile, like `written` and `filter` below, so those objects must
    // outlive the writer.
    const SelectedFeatureMap& selected;
    std::set<std::string>& written;
    const CCameraDevice::ParamNameFilter& filter;
    // When true, MainSwitchEnable is saved as "1" whatever the camera reports; when false, the
    // camera's own value is saved.
    bool mainSwitchOn;
    const std::atomic<bool>* cancel = nullptr;
    int depth = 0;

    bool cancelled() const { return (cancel && cancel->load()) || tavrin::quitRequested(); }

    // Adds feature `name` below `parent` and, for a category, its children below the new element.
    // A category that gave no element passes a null parent on, and the first check then ends each
    // child call, so its subtree is left out.
    void write(TiXmlElement* parent, const std::string& name, bool nested)
    {
        if (!parent || name.empty() || depth > kMaxTreeDepth || cancelled())
            return;
        if (filter(name)) {
            LOG_AT(PELLOR_LEVEL_INFO, "Filter: %s", name.c_str());
            return;
        }
        // Already saved inside a selector group, or as a nested selector.
        if (written.count(name))
            return;
        CInternalParameterNode node(camera, name.c_str());
        TiXmlElement* own = nullptr;
        if (readableVisible(node)) {
            // A selector gets no plain element here; writeSelector links its groups straight to
            // `parent`.
            if (selected.count(name)) {
                writeSelector(parent, name, node, nested);
            } else {
                std::string text;
                if (getParamValueString(node, text)) {
                    if (name == "MainSwitchEnable" && mainSwitchOn)
                        text = "1";
                    int32_t type = 0;
                    node.getType(type);
                    own = featureElement(name, type, text);
                    parent->LinkEndChild(own);
                }
            }
        }
        int32_t type = 0;
        if (node.getType(type) && type == eFeatureCategory) {
            TVector<CString> children;
            node.getChildren(children);
            LOG_AT(PELLOR_LEVEL_INFO, "write param[%s]'s children, count: %d.\n", name.c_str(), static_cast<int>(children.size()));
            // Counts the nesting for the depth check at the top, which would end the recursion
            // even if a category led back to itself.
            ++depth;
            for (const CString& child : children)
                write(own, child, false);
            --depth;
        }
    }

    // One "Selector" element per entry, the entry current at start last, so the
    // camera ends on it.
    void writeSelector(TiXmlElement* parent, const std::string& name, CInternalParameterNode& node, bool nested)
    {
        TVector<SEnumEntry> entries;
        // An error from here on drops only this selector: the function returns nothing and the
        // save goes on with the next feature.
        if (!node.getEnumEntry(entries) || entries.empty()) {
            LOG_AT(PELLOR_LEVEL_ERROR, "get enum entry error. %s\n", name.c_str());
            return;
        }
        uint64_t current = 0;
        if (!node.getEnumValue(current)) {
            LOG_AT(PELLOR_LEVEL_ERROR, "get enum value error. %s\n", name.c_str());
            return;
        }
        auto it = std::find_if(entries.begin(), entries.end(), [&](const SEnumEntry& e) { return e.value == current; });
        if (it == entries.end()) {
            LOG_AT(PELLOR_LEVEL_ERROR, "enum value does not match enties. name: %s, value: %d", name.c_str(), static_cast<int>(current));
            return;
        }
        // A copy, because erasing invalidates `it` and the entry has to be put back at the end.
        const SEnumEntry last = *it;
        entries.erase(it);
        entries.push_back(last);
        const std::set<std::string>& selectedNames = selected.at(name);
        for (std::size_t i = 0; i < entries.size() && !cancelled(); ++i) {
            const bool lastEntry = i + 1 == entries.size();
            // Linked to `parent` before it is filled, so the document owns the group from the
            // start.
            auto* group = new TiXmlElement("Selector");
            group->SetAttribute("name", name);
            group->SetAttribute("value", std::to_string(entries[i].value));
            parent->LinkEndChild(group);
            // The governed features are read after this, so that the group holds the values of
            // this entry and not of the one before.
            node.setEnumValue(entries[i].value);
            for (const std::string& child : selectedNames) {
                CInternalParameterNode childNode(camera, child.c_str());
                std::string text;
                if (!readableVisible(childNode) || !getParamValueString(childNode, text))
                    continue;
                int32_t type = 0;
                childNode.getType(type);
                if (child == "MainSwitchEnable" && mainSwitchOn)
                    text = "1";
                TiXmlElement* element = featureElement(child, type, text);
                group->LinkEndChild(element);
                // The nested selector's groups go below its own element. On load, an element with
                // children is not written itself; its groups set the selector, the last one to the
                // entry that was current at save.
                if (selected.count(child)) {
                    ++depth;
                    if (depth <= kMaxTreeDepth && !written.count(child))
                        writeSelector(element, child, childNode, !lastEntry);
                    --depth;
                    // Marked only at the last entry, because the check above would otherwise leave
                    // the nested groups out of the remaining entries.
                    if (lastEntry)
                        written.insert(child);
                } else if (!nested) {
                    // Keeps `write` from saving the feature a second time, outside its group, when
                    // the tree walk reaches it.
                    written.insert(child);
                }
            }
        }
    }
};

// Takes effect when the caller of saveParamsToFile passes an empty filter.
bool defaultFilter(const std::string& name)
{
    return isFilteredFeatureName(name.c_str());
}

// A null pointer for %s is undefined in printf-style formatting, so the trace gets a word for a
// missing attribute.
const char* attributeOrNull(const char* value)
{
    return value ? value : "null";
}

} // namespace

// Returns 0 only after the file was written. The read lock is held to the end, through the file
// write as well, and a cancelled save does not touch the file.
int CCameraDevice::saveParamsToFile(const std::string& path, bool mainSwitchOn, const ParamNameFilter& filter,
                                    const std::atomic<bool>* cancel)
{
    QReadLocker lock(&d->m_cameraLock);
    if (!internalConnected())
        return static_cast<int>(DeviceResult::NoCamera);
    CInternalParameterNode root(d->internalPtr, "Root");
    if (!root.isValid())
        return static_cast<int>(DeviceResult::NoCamera);
    const char* model = d->internalPtr->getModelName();
    SelectedFeatureMap selected;
    collectSelectedFeatures(this, root, selected);
    TVector<CString> children;
    if (!root.getChildren(children) || children.empty())
        return static_cast<int>(DeviceResult::NoCamera);

    // Owns the nodes linked below it, so an early return frees the whole tree.
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", "yes"));
    auto* rootElement = new TiXmlElement("Root");
    doc.LinkEndChild(rootElement);
    auto* manifest = new TiXmlElement("Manifest");
    rootElement->LinkEndChild(manifest);
    auto* modelElement = new TiXmlElement("DeviceModel");
    // The model name is local 8-bit text; the file is UTF-8.
    modelElement->LinkEndChild(new TiXmlText(QString::fromLocal8Bit(model ? model : "").toUtf8().constData()));
    manifest->LinkEndChild(modelElement);
    auto* config = new TiXmlElement("CameraConfig");
    rootElement->LinkEndChild(config);

    // A named local rather than a temporary, because the writer keeps only a reference to it.
    const ParamNameFilter useFilter = filter ? filter : ParamNameFilter(defaultFilter);
    std::set<std::string> written;
    XmlWriter writer{d->internalPtr, selected, written, useFilter, mainSwitchOn, cancel};
    for (const CString& child : children)
        writer.write(config, child, false);
    // The walk returns silently when cancelled. Without this check a half-filled tree would be
    // saved as if it were complete.
    if (writer.cancelled()) {
        LOG_AT(PELLOR_LEVEL_WARN, "Save params-cfg[%s] abandoned.\n", path.c_str());
        return static_cast<int>(DeviceResult::Cancelled);
    }

    // Well-formed whatever the camera holds; what had to change is said once per feature.
    std::vector<std::string> altered;
    const QByteArray text = ParamXml::print(doc, &altered);
    // Sorted first because std::unique removes only neighbouring duplicates, and a feature can
    // occur in several selector groups.
    std::sort(altered.begin(), altered.end());
    altered.erase(std::unique(altered.begin(), altered.end()), altered.end());
    for (std::size_t i = 0; i < altered.size() && i < 100; ++i)
        LOG_AT(PELLOR_LEVEL_WARN, "Param[%s] holds bytes that are not UTF-8 or characters XML cannot carry: saved with "
               "replacements (or left out, for a name that is no XML name).\n", altered[i].c_str());
    // With 130 altered names, 100 are logged one by one and this line reports the other 30.
    if (altered.size() > 100)
        LOG_AT(PELLOR_LEVEL_WARN, "%d more parameters saved with replacements.\n", static_cast<int>(altered.size() - 100));
    // Written whole or not at all: a file it replaces stays when the disk is full.
    // The callers tell the user.
    QString error;
    if (!tavrin::writeFileSafely(QString::fromLocal8Bit(path.c_str()), text, &error)) {
        LOG_ERROR("Save params-cfg[%s] failed, err[%s]\n", path.c_str(), error.toLocal8Bit().constData());
        return static_cast<int>(DeviceResult::FileNotSaved);
    }
    return 0;
}

// Faults of one load, logged once per kind and name with their count when the load
// ends: a file of 100,000 copies of one failing element logs one line, not 100,000.
class ParamFaultLog {
public:
    // Keeps the pointer and not a copy, so the function name must outlive the log.
    explicit ParamFaultLog(const char* function) : m_function(function) {}
    // Faults still held are logged on whichever path the owner returns.
    ~ParamFaultLog() { flush(); }

    // `key` tells faults apart (kind and name); `line` is the first one's text.
    void add(int level, const std::string& key, const std::function<std::string()>& line)
    {
        // A repeat only raises the count. `line` is not called again, so the text is built once
        // per key, and the level and text of the first fault stand.
        const auto found = m_at.find(key);
        if (found != m_at.end()) {
            ++m_entries[found->second].count;
            return;
        }
        // The size before the push is the index of the new entry. An index stays valid when the
        // vector grows, where a pointer would not.
        m_at.emplace(key, m_entries.size());
        m_entries.push_back({level, line(), 1});
    }

    // Logs entries in the order they first occurred and then forgets them, so a later flush
    // reports only what was added since. loadParams uses this to log in stages.
    void flush()
    {
        std::size_t logged = 0;
        int64_t left = 0;
        for (const Entry& e : m_entries) {
            if (logged == kMaxLines) {
                left += e.count;
                continue;
            }
            ++logged;
            if (e.count == 1)
                LOG_AT_FUNCTION(e.level, m_function, "%s", e.line.c_str());
            else
                LOG_AT_FUNCTION(e.level, m_function, "%s (%lld times)", e.line.c_str(), static_cast<long long>(e.count));
        }
        // `left` sums the faults of entries beyond the first 100. With 102 entries, the last two
        // counted 5 and 1 times, the line says 6 more faults of 2 parameters. The subtraction
        // cannot wrap, as `left` is non-zero only above 100 entries.
        if (left)
            LOG_AT_FUNCTION(PELLOR_LEVEL_ERROR, m_function, "%lld more faults of %lld parameters not logged one by one.",
                            static_cast<long long>(left), static_cast<long long>(m_entries.size() - kMaxLines));
        m_entries.clear();
        m_at.clear();
    }

private:
    static constexpr std::size_t kMaxLines = 100;
    struct Entry {
        int level;
        std::string line;
        int64_t count;
    };
    const char* m_function;
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_at;
};

namespace {
// The attribute lets the compiler check the arguments against the format string, as it does for
// printf.
std::string faultText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string faultText(const char* format, ...)
{
    // Longer text is cut to 1023 bytes; vsnprintf still terminates it.
    char buffer[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    std::string out = buffer;
    // A trailing newline is dropped because ParamFaultLog may append "(n times)" to the text.
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}
} // namespace

// Reads from the camera but writes nothing. Checks the elements below `element`, not `element`
// itself, and appends the tags of misfits to `names`. The returned count includes names the caller
// already had in the list, as loadParams does when it calls this once per child.
int CCameraDevice::getErrotTypeParams(TiXmlElement* element, const CInternalCameraPtr& camera,
                                      std::vector<std::string>& names, ParamFaultLog* faults,
                                      std::unordered_map<std::string, std::string>* reasons)
{
    if (!element || !camera) {
        LOG_AT(PELLOR_LEVEL_ERROR, "xml element or camera is null.");
        return 0;
    }
    // Takes the faults only when the caller passes no log, and then logs them on return.
    ParamFaultLog own(PELLOR_FUNCTION_NAME);
    ParamFaultLog& log = faults ? *faults : own;
    const auto fault = [&](const std::string& kind, const std::string& name, const std::function<std::string()>& line) {
        // The newline keeps kind and name apart, so that two different pairs cannot join into the
        // same key.
        log.add(PELLOR_LEVEL_ERROR, kind + '\n' + name, line);
    };
    // A std::function, because the lambda has to call itself by name.
    std::function<void(TiXmlElement*, int)> check = [&](TiXmlElement* parent, int depth) {
        for (TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
            const std::string tag = child->ValueStr();
            std::string misfit; // why the element does not fit, empty when it does
            if (tag == "Selector") {
                const char* selector = child->Attribute("name");
                if (!selector) {
                    fault("no name", "", [] { return faultText("[ERROR] can not get selector param name."); });
                    misfit = "a selector without its name";
                } else {
                    CInternalParameterNode node(camera, selector);
                    int32_t type = 0;
                    if (!node.isValid()) {
                        fault("not valid", selector, [&] { return faultText("[ERROR] param[%s] is not valid.", selector); });
                        misfit = "the selector " + std::string(selector) + " is no feature of this reader";
                    } else if (!node.getType(type) || type != eFeatureEnum) {
                        fault("not enum", selector,
                              [&] { return faultText("[ERROR] selector param[%s] is not enum type.", selector); });
                        misfit = "the selector " + std::string(selector) + " is no enumeration on this reader";
                    }
                }
            } else {
                const char* claimed = child->Attribute("type");
                CInternalParameterNode node(camera, tag.c_str());
                int32_t type = 0;
                if (!claimed) {
                    fault("no type", tag, [&] { return faultText("[ERROR] param[%s] type is null", tag.c_str()); });
                    misfit = "no type in the file";
                } else if (!node.isValid()) {
                    fault("not valid", tag, [&] { return faultText("[ERROR] param[%s] is not valid.", tag.c_str()); });
                    misfit = "no feature of this reader";
                } else {
                    // Both sides are names from getParamTypeName, the file's own having been put
                    // there at save, so they are compared as text.
                    node.getType(type);
                    const std::string actual = getParamTypeName(type);
                    if (actual != claimed) {
                        fault("type " + std::string(claimed), tag, [&] {
                            return faultText("[ERROR] param[%s] type does not match. config param type: %s, camera param type: %s",
                                             tag.c_str(), claimed, actual.c_str());
                        });
                        misfit = "of type " + std::string(claimed) + " in the file, " + actual + " on the reader";
                    }
                }
            }
            if (!misfit.empty()) {
                // The tag is added once per misfit element, so duplicates are possible, and a
                // selector is listed as "Selector" rather than by its feature name. In `reasons`,
                // emplace keeps the first reason for each tag.
                names.push_back(tag);
                if (reasons)
                    reasons->emplace(tag, misfit);
            }
            // Elements below a misfit are checked too, so one unknown selector does not hide
            // faults inside its group.
            if (child->FirstChildElement() && depth < kMaxTreeDepth)
                check(child, depth + 1);
        }
    };
    check(element, 0);
    return static_cast<int>(names.size());
}

namespace {

// Load of one file: the writes of the elements, with the lists they share.
// Elements in the order they were added, each once.
struct ElementList {
    // `items` keeps the order and `members` answers whether an element is already there; the two
    // must change together. The pointers are borrowed from the document.
    std::vector<TiXmlElement*> items;
    std::unordered_set<const TiXmlElement*> members;

    void add(TiXmlElement* element)
    {
        if (members.insert(element).second)
            items.push_back(element);
    }
    bool empty() const { return items.empty(); }
    void swap(ElementList& other)
    {
        items.swap(other.items);
        members.swap(other.members);
    }
};

// DeviceResult::DisconnectedAtLoad, logged, for a camera not connected; 0 otherwise.
int refusedDisconnected(bool connected, const CInternalCameraPtr& camera)
{
    if (connected)
        return 0;
    LOG_AT(PELLOR_LEVEL_ERROR, "Load params-cfg to camera failed, camera[%s] is disconnected.\n",
           camera && camera->getKey() ? camera->getKey() : "");
    return static_cast<int>(DeviceResult::DisconnectedAtLoad);
}

// Elements below `parent`, as deep as a load walks.
int64_t countElements(const TiXmlElement* parent, int depth = 0)
{
    // Counts groups and categories as well as leaves. loadParams derives its limit on write tries
    // from this number.
    int64_t count = 0;
    for (const TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement())
        count += 1 + (depth < kMaxTreeDepth ? countElements(child, depth + 1) : 0);
    return count;
}

// Values a load may write: the leaves below `parent` and the selectors of its groups.
int64_t countValues(const TiXmlElement* parent, int depth = 0)
{
    // A Selector group with three leaves counts 4, the selector itself being a value; a category
    // with three leaves counts 3.
    int64_t count = 0;
    for (const TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (!child->FirstChildElement())
            ++count;
        else if (depth < kMaxTreeDepth)
            count += (child->ValueStr() == "Selector" ? 1 : 0) + countValues(child, depth + 1);
    }
    return count;
}

// A file's value as the box quotes it: at most 40 bytes, cut between UTF-8 characters.
std::string quoted(const char* value)
{
    std::string text(value);
    if (text.size() > 40) {
        std::size_t end = 40;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If a three-byte character starts
        // at byte 39, `end` moves from 40 back to 39 and the character is dropped whole.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text = text.substr(0, end) + "...";
    }
    return "\"" + text + "\"";
}

// Why `value` was not written to `node` of `type`; `refusal` is the reader's own text
// of a write it refused.
std::string writeFault(CInternalParameterNode& node, int32_t type, const char* value, const std::string& refusal)
{
    // Works out the reason after the failure by checking the text again against the camera's
    // limits. The first check that fails gives the reason; if none does, the reader's own text is
    // used.
    if (!value)
        return "no value in the file";
    // Trimmed and parsed in the same way as in writeLeaf, so both agree on what is a number.
    const QByteArray text = QByteArray(value).trimmed();
    bool parsed = false;
    switch (type) {
    case eFeatureInt: {
        const qlonglong v = text.toLongLong(&parsed, 10);
        int64_t max = 0, min = 0;
        if (!parsed)
            return quoted(value) + " is no whole number";
        // For 900 with limits 1 and 500 the text is "900 outside 1 to 500". If the limits cannot
        // be read, the reader's own text is used instead.
        if (node.getIntMaxMin(max, min) && (v < min || v > max))
            return std::to_string(v) + " outside " + std::to_string(min) + " to " + std::to_string(max);
        break;
    }
    case eFeatureFloat: {
        const double v = text.toDouble(&parsed);
        double max = 0, min = 0;
        if (!parsed)
            return quoted(value) + " is no number";
        if (node.getFloatMaxMin(max, min) && (v < min || v > max))
            return faultText("%g outside %g to %g", v, min, max);
        break;
    }
    case eFeatureEnum: {
        const qulonglong v = text.toULongLong(&parsed, 10);
        TVector<SEnumEntry> entries;
        if (!parsed)
            return quoted(value) + " is no entry number";
        if (node.getEnumEntry(entries) &&
            std::none_of(entries.begin(), entries.end(), [v](const SEnumEntry& e) { return e.value == v; }))
            return std::to_string(v) + " is no entry of it";
        break;
    }
    case eFeatureString: {
        uint32_t max = 0;
        const std::size_t bytes = std::strlen(value);
        // Compares bytes, not characters; a text exactly at the limit passes.
        if (node.getMaxStringLen(max) && bytes > max)
            return std::to_string(bytes) + " bytes where it takes at most " + std::to_string(max);
        break;
    }
    default:
        break;
    }
    return refusal.empty() ? std::string("the reader refused it") : refusal;
}

// One instance serves one load: the write budget, sets and counters run on from the first pass
// through the retries and are not reset between them. The sets hold element pointers, so the
// document must stay in place as long as the loader.
struct XmlLoader {
    CInternalCameraPtr camera;
    // Names that getErrotTypeParams found not to fit; writeLeaf passes over them without a try.
    const std::unordered_set<std::string>& invalid;
    ParamFaultLog& faults;
    const std::atomic<bool>* cancel = nullptr;
    // Both a null pointer and an empty function mean that no progress is reported.
    const std::function<void(int64_t)>* progress = nullptr;
    // Writes this load may still try: selectors retry their groups inside the retries
    // of the whole file, which nested selectors would multiply without end.
    int64_t writesLeft = 0;
    // The main switch is only noted while the file is walked. loadParams turns it on after the
    // first pass.
    bool mainSwitchSeen = false;
    bool mainSwitchValue = false;
    // Elements whose last write failed, and how many of those a later write recovered:
    // a retry pass that recovers none ends the retries.
    std::unordered_set<const TiXmlElement*> failing{};
    int64_t recovered = 0;
    // Elements found not writable at their last try (a read-only feature the export
    // wrote): not failures; a group retries them only while they differ from the file.
    std::unordered_set<const TiXmlElement*> notWritable{};
    // Elements written to the camera at least once; elements whose fault is logged.
    std::unordered_set<const TiXmlElement*> applied{};
    // Kept apart from `failing`, which loses an element once it is written; these sets only grow,
    // so a fault is not logged again on a later failure.
    std::unordered_set<const TiXmlElement*> loggedFailed{}, loggedNotWritable{};
    // Why each failing element's last write failed.
    std::unordered_map<const TiXmlElement*, std::string> faultOf{};

    bool cancelled() const { return (cancel && cancel->load()) || tavrin::quitRequested(); }
    bool stopped() const { return writesLeft <= 0 || cancelled(); }

    static bool parseInt(const char* text, int64_t& out)
    {
        bool ok = false;
        out = QByteArray(text).trimmed().toLongLong(&ok, 10);
        return ok;
    }

    // Snaps a value the six-digit text put just beyond a bound back onto it.
    static double snapToRange(double value, CInternalParameterNode& node)
    {
        double max = 0, min = 0;
        // Without a readable range the value is passed on as it is.
        if (!node.getFloatMaxMin(max, min))
            return value;
        // Compares as floats, with an absolute tolerance for small values and a relative one for
        // large. A file value of 66.666667 against a maximum of 66.6666666666 is above it by about
        // 3e-7; the tolerance there is about 8e-6, so the maximum itself is written.
        auto close = [](double a, double b) {
            const float fa = static_cast<float>(a);
            const float fb = static_cast<float>(b);
            const float diff = std::fabs(fa - fb);
            return diff <= kFloatEpsilon || diff <= kFloatEpsilon * std::max(std::fabs(fa), std::fabs(fb));
        };
        if (close(value, max))
            return max;
        if (close(value, min))
            return min;
        return value;
    }

    void failed(TiXmlElement* element, const std::string& name, ElementList& list)
    {
        // Only a write that was tried gets here. Elements queued because the load stopped are not
        // in `failing`, so writing them later does not count as a recovery.
        failing.insert(element);
        list.add(element);
        // Counted once per element, not per try.
        if (loggedFailed.insert(element).second)
            faults.add(PELLOR_LEVEL_ERROR, "set\n" + name,
                       [&] { return faultText("Param[%s] set value to camera failed.\n", name.c_str()); });
    }

    void written(TiXmlElement* element)
    {
        // `erase` returns 1 only if the last try had failed, so a first-time success does not
        // raise `recovered`.
        if (failing.erase(element))
            ++recovered;
        // Progress is the number of different elements written so far; writing the same selector
        // again in a retry does not move it.
        if (applied.insert(element).second && progress && *progress)
            (*progress)(static_cast<int64_t>(applied.size()));
    }

    // Tries one value. True does not always mean written: a feature locked inside a group returns
    // true but is queued, so callers also have to look at the list. `queue` is true for elements
    // inside a selector group and allows that queueing.
    bool writeLeaf(TiXmlElement* element, const std::string& name, const char* value,
                   ElementList& failedList, bool queue)
    {
        if (name == "MainSwitchEnable") {
            mainSwitchSeen = true;
            // Anything but "0" counts as on, a missing value included.
            mainSwitchValue = !(value && std::strcmp(value, "0") == 0);
            return true;
        }
        // Already in the caller's list of misfits, so it is not queued. The false still keeps
        // loadParams from taking its early success return.
        if (invalid.count(name))
            return false;
        // Queued without a try, so that the element appears among the failed names when the budget
        // runs out.
        if (stopped()) {
            failedList.add(element);
            return false;
        }
        --writesLeft;
        CInternalParameterNode node(camera, name.c_str());
        int32_t type = 0;
        node.getType(type);
        if (!node.isValid() || !node.isWriteable()) {
            // A category saved without children arrives here as a leaf. It has no value to write
            // and counts as done.
            if (node.isValid() && type == eFeatureCategory)
                return true;
            if (loggedNotWritable.insert(element).second)
                faults.add(PELLOR_LEVEL_INFO, "not writable\n" + name,
                           [&] { return faultText("Param[%s] is not writable or invalid.\n", name.c_str()); });
            // Inside a group it may be locked until a later feature of the group is
            // written: tried again there while the camera holds another value.
            std::string current;
            if (queue && !(node.isValid() && getParamValueString(node, current) && current == (value ? value : ""))) {
                failedList.add(element);
                notWritable.insert(element);
            }
            return true;
        }
        // The feature can be written now, so the old mark must go: the check at the end of a group
        // would otherwise pass over a real failure.
        notWritable.erase(element);
        bool ok = true;
        switch (type) {
        case eFeatureInt: {
            int64_t v = 0;
            // A missing or unreadable number fails before the camera is asked, and writeFault then
            // names that as the reason.
            ok = value && parseInt(value, v) && node.setIntValue(v);
            break;
        }
        case eFeatureFloat: {
            bool parsed = false;
            const double v = value ? QByteArray(value).trimmed().toDouble(&parsed) : 0.0;
            ok = parsed && node.setFloatValue(snapToRange(v, node));
            break;
        }
        case eFeatureEnum: {
            bool parsed = false;
            const qulonglong v = value ? QByteArray(value).trimmed().toULongLong(&parsed, 10) : 0;
            ok = parsed && node.setEnumValue(v);
            break;
        }
        case eFeatureBool:
            ok = value && node.setBoolValue(std::strcmp(value, "0") != 0);
            break;
        case eFeatureString:
            // Left alone: counted neither as written nor as failed.
            if (name == "TimeSyncSetTimeStamp")
                return true;
            // A missing value is written as an empty string, whereas for numbers and booleans it
            // is a failure.
            ok = node.setStringValue(value ? value : "");
            break;
        // Other types hold nothing this load can write and count as done.
        default:
            return true;
        }
        if (ok) {
            written(element);
        } else {
            // The reader's last error is fetched as an argument, before writeFault makes its own
            // queries to the camera, which could replace it.
            faultOf[element] = writeFault(node, type, value, Corvan::Infra::getLastError().getErrMsg());
            failed(element, name, failedList);
        }
        return ok;
    }

    // A leaf goes to writeLeaf, a Selector sets its feature and then writes its group, and any
    // other element only passes on to its children.
    bool write(TiXmlElement* element, ElementList& failedList, bool queue, int depth = 0)
    {
        const std::string tag = element->ValueStr();
        const char* value = element->Attribute("value");
        // One line per element: a trace, never in the log file.
        LOG_AT(PELLOR_LEVEL_TRACE, "paramName: %s, paramVal: %s", tag.c_str(), attributeOrNull(value));
        if (!element->FirstChildElement())
            return writeLeaf(element, tag, value, failedList, queue);
        if (depth > kMaxTreeDepth)
            return false;
        if (tag == "Selector") {
            const char* selector = element->Attribute("name");
            if (!selector || !value) {
                faultOf[element] = selector ? "a selector without its value" : "a selector without its name";
                failedList.add(element);
                return false;
            }
            // On false the group is skipped, since its values would land in whichever entry
            // happens to be selected.
            if (!writeLeaf(element, selector, value, failedList, queue))
                return false;
            // Failures of the group are kept out of the caller's list, so they can be retried
            // while the selector still stands at this entry.
            ElementList local;
            // In the loop the write stands to the left of &&, so each child is tried even after
            // one has failed.
            bool all = true;
            for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
                all = write(child, local, true, depth + 1) && all;
            // Helps features that depend on a later one in the group: by the second pass that
            // later feature has been written.
            retryPasses(local, 3, depth + 1);
            // Features of this entry still unwritten (read-only ones aside): the whole
            // group is retried later with its selector set again, and reported as "Selector".
            for (TiXmlElement* left : local.items)
                if (!notWritable.count(left)) {
                    // Gives a text such as "Gain of the group 2 not written: 900 outside 1 to
                    // 500". The first unwritten feature found supplies it.
                    const auto fault = faultOf.find(left);
                    faultOf[element] = left->ValueStr() + " of the group " + value + " not written" +
                                       (fault != faultOf.end() ? ": " + fault->second : std::string());
                    failedList.add(element);
                    break;
                }
            return all;
        }
        bool all = true;
        for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
            all = write(child, failedList, queue, depth + 1) && all;
        return all;
    }

    // One pass over `list`: every element written now leaves it.
    void retryPass(ElementList& list, bool queue, int depth = 0)
    {
        // The survivors are collected in a new list, since adding to `list` inside the loop could
        // move the items being iterated.
        ElementList still;
        for (TiXmlElement* element : list.items) {
            ElementList scratch;
            // The scratch list catches what this element queues, itself or something below it. Its
            // content is dropped, because the element is kept as a whole and brings those parts
            // along next time.
            if (!write(element, scratch, queue, depth) || !scratch.empty())
                still.add(element);
        }
        list.swap(still);
    }

    // Up to `passes` immediate passes over a group's list, while each recovers a write.
    void retryPasses(ElementList& list, int passes, int depth)
    {
        for (int pass = 0; pass < passes && !list.empty() && !stopped(); ++pass) {
            // Passes stop when this count does not move, as trying again with nothing changed
            // would only use up the budget.
            const int64_t before = recovered;
            retryPass(list, true, depth);
            if (recovered == before)
                break;
        }
    }
};

} // namespace

// Needs no camera and takes no lock, so a caller can parse a file first and pass the document to
// loadParams afterwards. `why` may be null; the reason for a failure is logged in either case.
int CCameraDevice::parseParamsFile(const std::string& path, TiXmlDocument& doc, const std::atomic<bool>* cancel,
                                   std::string* why, bool* opened)
{
    std::string reason;
    const int code = ParamXml::load(path, doc, &reason,
                                    [cancel] { return (cancel && cancel->load()) || tavrin::quitRequested(); }, opened);
    if (code != 0)
        LOG_AT(PELLOR_LEVEL_ERROR, "Load params-cfg[%s] failed, err[%s]\n", path.c_str(), reason.c_str());
    if (why)
        *why = reason;
    return code;
}

int CCameraDevice::loadParamsFromFile(const std::string& path, std::vector<std::string>& failedNames,
                                      const std::atomic<bool>* cancel)
{
    {
        // A camera not connected is told before a file that cannot be read.
        QReadLocker lock(&d->m_cameraLock);
        if (const int code = refusedDisconnected(internalConnected(), d->internalPtr))
            return code;
    }
    // The lock was released with the block above, so parsing does not hold it. loadParams takes it
    // again and repeats the connection check, as the camera may have gone in the meantime.
    TiXmlDocument doc;
    if (const int code = parseParamsFile(path, doc, cancel))
        return code;
    return loadParams(doc, path, failedNames, cancel);
}

// `failedNames` is replaced only when the load runs to its end. An earlier return, whether with 0
// or an error code, leaves it as the caller passed it. `reasons` is optional and is only added to.
int CCameraDevice::loadParams(TiXmlDocument& doc, const std::string& path, std::vector<std::string>& failedNames,
                              const std::atomic<bool>* cancel, std::unordered_map<std::string, std::string>* reasons)
{
    QReadLocker lock(&d->m_cameraLock);
    if (const int code = refusedDisconnected(internalConnected(), d->internalPtr))
        return code;
    TiXmlElement* root = doc.FirstChildElement();
    if (!root) {
        LOG_AT(PELLOR_LEVEL_ERROR, "Params-cfg[%s] get root element failed.\n", path.c_str());
        return static_cast<int>(DeviceResult::FileStructureMissing);
    }
    TiXmlElement* manifest = root->FirstChildElement("Manifest");
    if (!manifest) {
        LOG_AT(PELLOR_LEVEL_ERROR, "get xml element[%s] failed.\n", "Manifest");
        return static_cast<int>(DeviceResult::FileStructureMissing);
    }
    TiXmlElement* modelElement = manifest->FirstChildElement("DeviceModel");
    const char* model = d->internalPtr->getModelName();
    // Converted in the same way as at save, so the comparison is between UTF-8 and UTF-8.
    const QByteArray cameraModel = QString::fromLocal8Bit(model ? model : "").toUtf8();
    const char* fileModel = modelElement ? modelElement->GetText() : nullptr;
    // A DeviceModel element without text counts as an empty name and fits only a camera whose name
    // is empty too.
    if (!modelElement || cameraModel != QByteArray(fileModel ? fileModel : "")) {
        LOG_AT(PELLOR_LEVEL_ERROR, "config file does not fit to this camera: %s\n", path.c_str());
        return static_cast<int>(DeviceResult::FileOtherModel);
    }
    TiXmlElement* config = root->FirstChildElement("CameraConfig");
    if (!config) {
        LOG_AT(PELLOR_LEVEL_ERROR, "get xml element[%s] failed.\n", "CameraConfig");
        return static_cast<int>(DeviceResult::FileStructureMissing);
    }
    if (!config->FirstChildElement()) {
        LOG_AT(PELLOR_LEVEL_ERROR, "Params-cfg[%s] get first camera config element failed.\n", path.c_str());
        return static_cast<int>(DeviceResult::FileStructureMissing);
    }

    // Declared before the loader, which keeps a reference to it.
    ParamFaultLog faults(PELLOR_FUNCTION_NAME);
    std::vector<std::string> invalid;
    const auto cancelled = [&] { return (cancel && cancel->load()) || tavrin::quitRequested(); };
    // The whole configuration is checked before the first write, because the loader needs the
    // complete set of misfit names to pass over them.
    for (TiXmlElement* child = config->FirstChildElement(); child && !cancelled(); child = child->NextSiblingElement())
        getErrotTypeParams(child, d->internalPtr, invalid, &faults, reasons);
    // Puts the misfits into the log ahead of faults from the writes that follow.
    faults.flush();

    const std::unordered_set<std::string> invalidNames(invalid.begin(), invalid.end());
    XmlLoader loader{d->internalPtr, invalidNames, faults, cancel, &d->m_loadProgress};
    // Each element written once and retried in the file's passes and its selector's, no more.
    const int64_t writeBound = 16 * countElements(config) + 1024;
    loader.writesLeft = writeBound;
    // Holds what is to be retried over the whole file. Features outside a group that are not
    // writable do not get in, since `queue` is false at this level.
    ElementList failed;
    bool all = true;
    for (TiXmlElement* child = config->FirstChildElement(); child && !cancelled(); child = child->NextSiblingElement())
        all = loader.write(child, failed, false) && all;
    // A quit between two writes leaves the camera holding part of the file: said in the
    // log, and recorded so that the next start tells the user.
    const auto abandoned = [&] {
        if (!cancelled())
            return false;
        faults.flush();
        const int64_t applied = static_cast<int64_t>(loader.applied.size());
        // Counts the values in the file, including any the camera does not let be written, so
        // `applied` can be lower even near the end.
        const int64_t total = countValues(config);
        LOG_AT(PELLOR_LEVEL_WARN, "Load params-cfg[%s] abandoned: %lld of %lld values were written to the camera.\n",
               path.c_str(), static_cast<long long>(applied), static_cast<long long>(total));
        // Nothing is recorded for the next start if no element had been written yet.
        if (applied > 0) {
            const char* key = d->internalPtr->getKey();
            CInternalParameterNode serialNode(d->internalPtr, "DeviceSerialNumber");
            std::string serial;
            getParamValueString(serialNode, serial);
            tavrin::recordPartialImport({QString::fromLocal8Bit(model ? model : ""), QString::fromUtf8(serial.c_str()),
                                         QString::fromLocal8Bit(key ? key : ""), QString::fromLocal8Bit(path.c_str()),
                                         applied, total, QDateTime::currentDateTime()});
        }
        return true;
    };
    // Checked before the main switch is handled, so a load cancelled in the first pass does not
    // turn it on.
    if (abandoned())
        return static_cast<int>(DeviceResult::Cancelled);

    // Turned on only after the other values had their first pass. A "0" in the file leaves the
    // camera's switch as it is, and a failure here is logged but neither retried nor listed in
    // `failedNames`.
    if (loader.mainSwitchSeen && loader.mainSwitchValue) {
        CInternalParameterNode mainSwitch(d->internalPtr, "MainSwitchEnable");
        if (!mainSwitch.setBoolValue(true))
            LOG_AT(PELLOR_LEVEL_ERROR, "Param[%s] set value to camera failed.\n", "MainSwitchEnable");
    }
    if (all && failed.empty())
        return 0;

    // Retries while they write something new: a pass that recovers no write ends them.
    for (int pass = 0; pass < 10 && !failed.empty() && !loader.stopped(); ++pass) {
        const int64_t before = loader.recovered;
        loader.retryPass(failed, false);
        // Leaves before the wait, which would be pointless after the tenth pass or when nothing is
        // left to gain. Otherwise a delay of 50 ms is slept as 20, 20 and 10.
        if (failed.empty() || pass == 9 || loader.recovered == before)
            break;
        // The wait between passes in short steps, each looking at `cancel`.
        for (int waited = 0; waited < d->m_loadRetryDelayMs && !loader.stopped(); waited += 20)
            QThread::msleep(static_cast<unsigned long>(std::min(20, d->m_loadRetryDelayMs - waited)));
    }
    // The retry loop also ends on cancel, so this has to be asked again before results are
    // reported. An exhausted budget is no cancel and goes on to the list of failures.
    if (abandoned())
        return static_cast<int>(DeviceResult::Cancelled);
    faults.flush();
    if (loader.writesLeft <= 0)
        LOG_AT(PELLOR_LEVEL_ERROR, "Load params-cfg[%s]: writes stopped after %lld tries.\n", path.c_str(),
               static_cast<long long>(writeBound));
    failedNames.clear();
    // Misfits come first, then the elements that stayed unwritten, with a failed group listed as
    // "Selector".
    failedNames.insert(failedNames.end(), invalid.begin(), invalid.end());
    for (TiXmlElement* element : failed.items) {
        failedNames.push_back(element->ValueStr());
        const auto fault = loader.faultOf.find(element);
        // emplace does not overwrite, so a reason already stored under the same name stays.
        if (reasons && fault != loader.faultOf.end())
            reasons->emplace(element->ValueStr(), fault->second);
    }
    // Misfit names alone are enough for WriteFailed, even if the other values were written.
    return failedNames.empty() ? 0 : static_cast<int>(DeviceResult::WriteFailed);
}
