// Features of a GigE Vision device: Aravis's node tree mapped onto the SDK's node records.
#include "GigEDevice.h"
#include "GigEStream.h"

#include "Pellor.h"

#include <arv.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <cstring>

namespace Corvan {
namespace GenICam {
namespace GigE {

using Infra::setLastError;

namespace {
constexpr std::size_t kMaxText = 4096;
// The feature tree comes from the camera, so its size is not ours to choose. These limits bound
// the memory and time that an oversized description can cost.
constexpr std::size_t kMaxNodes = 20000;
constexpr std::size_t kMaxChildren = 4096;
constexpr std::size_t kMaxEntries = 4096;
// Bounds the recursion of walk in buildIndex. Cycles end there by themselves; this is for long
// chains of nested categories, which would use up the call stack.
constexpr int kMaxDepth = 64;
// In all, over the index of one device: names kept (nodes, selector and invalidator
// links, names other nodes point at) and their bytes.
constexpr std::size_t kMaxIndexEntries = 200000;
constexpr std::size_t kMaxIndexTextBytes = 16u * 1024u * 1024u;

// Takes each name kept in the index from the device's totals.
class IndexBudget {
public:
    // A refusal is final: once a name did not fit, shorter ones that would fit are refused too.
    // With 10 bytes left, an 11-byte name fails and so does a 3-byte name after it. Loops can
    // therefore stop as soon as exhausted() is true.
    bool take(const CString& name)
    {
        if (m_exhausted || m_entries >= kMaxIndexEntries || m_bytes + name.size() > kMaxIndexTextBytes) {
            m_exhausted = true;
            return false;
        }
        ++m_entries;
        m_bytes += name.size();
        return true;
    }
    bool exhausted() const { return m_exhausted; }

private:
    std::size_t m_entries = 0;
    std::size_t m_bytes = 0;
    bool m_exhausted = false;
};

bool refuse(int code, const CString& text)
{
    setLastError(code, text);
    return false;
}
// strnlen stops after kMaxText bytes, so a longer text is cut there; null gives an empty string.
CString bounded(const char* text) { return text ? CString(text, strnlen(text, kMaxText)) : CString(); }
// Takes and frees the error; true when there was one.
bool failed(GError*& error, CString& text)
{
    // Must run after each call that was given the error, even where the outcome does not matter:
    // GLib expects a null error on entry to the next call. The text is left alone when there was
    // no error.
    if (!error)
        return false;
    text = bounded(error->message);
    g_error_free(error);
    error = nullptr;
    return true;
}

int32_t visibilityOf(ArvGcVisibility v)
{
    switch (v) {
    case ARV_GC_VISIBILITY_INVISIBLE: return eVisibilityInvisible;
    case ARV_GC_VISIBILITY_GURU: return eVisibilityGuru;
    case ARV_GC_VISIBILITY_EXPERT: return eVisibilityExpert;
    // Beginner and a visibility that is not set both end here, so such a feature is shown rather
    // than hidden.
    default: return eVisibilityBeginner;
    }
}

uint32_t representationOf(ArvGcRepresentation r)
{
    switch (r) {
    case ARV_GC_REPRESENTATION_LINEAR: return eRepLinear;
    case ARV_GC_REPRESENTATION_LOGARITHMIC: return eRepLogarithmic;
    case ARV_GC_REPRESENTATION_BOOLEAN: return eRepBoolean;
    case ARV_GC_REPRESENTATION_PURE_NUMBER: return eRepPureNumber;
    case ARV_GC_REPRESENTATION_HEX_NUMBER: return eRepHexNumber;
    case ARV_GC_REPRESENTATION_IPV4_ADDRESS: return eRepIPV4Address;
    case ARV_GC_REPRESENTATION_MAC_ADDRESS: return eRepMACAddress;
    default: return eRepUndefined;
    }
}

// The order of the tests matters, because one Aravis node can answer to several interfaces: an
// enumeration is also an integer, and an integer or string register is also a register. The more
// specific kinds come first, and register is left for nodes that are nothing else.
int32_t typeOf(ArvGcNode* node)
{
    if (ARV_IS_GC_CATEGORY(node))
        return eFeatureCategory;
    if (ARV_IS_GC_ENUMERATION(node))
        return eFeatureEnum;
    if (ARV_IS_GC_COMMAND(node))
        return eFeatureCommand;
    if (ARV_IS_GC_BOOLEAN(node))
        return eFeatureBool;
    if (ARV_IS_GC_INTEGER(node))
        return eFeatureInt;
    if (ARV_IS_GC_FLOAT(node))
        return eFeatureFloat;
    if (ARV_IS_GC_STRING(node))
        return eFeatureString;
    if (ARV_IS_GC_REGISTER(node))
        return eFeatureRegister;
    return eFeatureUnknown;
}

// Text of a child element such as <pInvalidator>Name</pInvalidator>.
CString childText(ArvDomNode* child)
{
    ArvDomNode* text = arv_dom_node_get_first_child(child);
    return text ? bounded(arv_dom_node_get_node_value(text)) : CString();
}
} // namespace

void CGigEDevice::buildIndex() const
{
    // An empty index is set before anything can fail, so featureNode finds one afterwards and does
    // not build again on every lookup. The callers in this file hold m_nodeLock.
    m_index = std::make_unique<Index>();
    ArvDevice* d = arvDevice();
    if (!d)
        return;
    ArvGc* gc = arv_device_get_genicam(d);
    g_object_unref(d); // the tree lives as long as the device object we hold
    if (!gc)
        return;
    Index& ix = *m_index;
    bool truncated = false;
    IndexBudget budget;
    // Depth-first from "Root"; a category seen twice is walked once.
    std::function<void(const CString&, int)> walk = [&](const CString& name, int depth) {
        // Checked on entry, so nodes already found stay in the index and only this branch is cut.
        if (ix.nodes.size() >= kMaxNodes || depth > kMaxDepth) {
            truncated = true;
            return;
        }
        if (ix.nodes.count(name))
            return;
        ArvGcNode* node = arv_gc_get_node(gc, name.c_str());
        if (!node || !ARV_IS_GC_FEATURE_NODE(node) || !budget.take(name))
            return;
        // Recorded before its children are walked: a category that lists itself or one of its
        // parents meets the count check above and ends there.
        ix.nodes[name] = node;
        for (ArvDomNode* c = arv_dom_node_get_first_child(ARV_DOM_NODE(node)); c && !budget.exhausted();
             c = arv_dom_node_get_next_sibling(c)) {
            const char* tag = arv_dom_node_get_node_name(c);
            if (tag && std::strcmp(tag, "pInvalidator") == 0) {
                const CString by = childText(c);
                // Keyed by the invalidator, the direction reportInvalidated needs. If Width holds
                // a pInvalidator of Binning, invalidates["Binning"] gains Width, and a write of
                // Binning finds it directly.
                if (!by.empty() && ix.invalidates[by].size() < kMaxChildren && budget.take(by))
                    ix.invalidates[by].push_back(name);
            }
        }
        if (ARV_IS_GC_SELECTOR(node) && arv_gc_selector_is_selector(ARV_GC_SELECTOR(node))) {
            std::size_t n = 0;
            for (const GSList* s = arv_gc_selector_get_selected_features(ARV_GC_SELECTOR(node));
                 s && n < kMaxChildren && !budget.exhausted(); s = s->next, ++n) {
                if (s->data && ARV_IS_GC_FEATURE_NODE(s->data)) {
                    const CString selected = bounded(arv_gc_feature_node_get_name(ARV_GC_FEATURE_NODE(s->data)));
                    if (budget.take(selected))
                        ix.selectedBy[selected].push_back(name);
                }
            }
        }
        if (ARV_IS_GC_CATEGORY(node)) {
            std::size_t n = 0;
            for (const GSList* f = arv_gc_category_get_features(ARV_GC_CATEGORY(node)); f; f = f->next) {
                // A category keeps its first 4096 features; the rest are cut and reported with the
                // other tree limits.
                if (++n > kMaxChildren) {
                    truncated = true;
                    break;
                }
                if (f->data)
                    walk(bounded(static_cast<const char*>(f->data)), depth + 1);
            }
        }
    };
    walk("Root", 0);
    // Every feature of the device is shown: those reachable from no category (and used by
    // no other node, which would make them helpers) go under a category of ours.
    std::set<CString> referenced;
    // Two passes are needed: a node may be named by one that comes later in the description, so
    // the whole set of references must be known before a node can be called unused.
    TVector<ArvDomNode*> topLevel;
    ArvDomElement* rootElement = arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(gc));
    std::size_t seen = 0;
    for (ArvDomNode* e = rootElement ? arv_dom_node_get_first_child(ARV_DOM_NODE(rootElement)) : nullptr;
         e && ++seen < 4 * kMaxNodes && !budget.exhausted(); e = arv_dom_node_get_next_sibling(e)) {
        topLevel.push_back(e);
        for (ArvDomNode* c = arv_dom_node_get_first_child(e); c && !budget.exhausted(); c = arv_dom_node_get_next_sibling(c)) {
            const char* tag = arv_dom_node_get_node_name(c);
            // Links to other nodes are elements whose tag is a small p and a capital, such as
            // pValue or pFeature. As pFeature counts, a feature listed in an unreachable category
            // is referenced too; it is shown through that category, if that one is added below.
            if (tag && tag[0] == 'p' && tag[1] >= 'A' && tag[1] <= 'Z') {
                CString target = childText(c);
                // The lookup comes first, so a target named by many nodes is charged to the budget
                // once.
                if (!referenced.count(target) && budget.take(target))
                    referenced.insert(std::move(target));
            }
        }
    }
    TVector<CString> others;
    for (ArvDomNode* e : topLevel) {
        // Enumeration entries are feature nodes as well but belong to their enumeration, and a
        // node of unknown type has nothing to show.
        if (!ARV_IS_GC_FEATURE_NODE(e) || ARV_IS_GC_ENUM_ENTRY(e) || typeOf(ARV_GC_NODE(e)) == eFeatureUnknown)
            continue;
        const CString name = bounded(arv_gc_feature_node_get_name(ARV_GC_FEATURE_NODE(e)));
        if (name.empty() || name == "Root" || ix.nodes.count(name) || referenced.count(name))
            continue;
        if (!budget.take(name))
            break;
        others.push_back(name);
    }
    if (!others.empty()) {
        ix.otherName = "OtherFeatures";
        // The added category must not hide a real feature, so underscores are appended until no
        // node has the name. Without leftover features otherName stays empty, which nodeInfoNow
        // takes as no such category.
        while (arv_gc_get_node(gc, ix.otherName.c_str()))
            ix.otherName += "_";
        for (const CString& name : others) {
            // Two elements of the same name put it in the list twice; the first walk records it
            // and the second is skipped here.
            if (ix.nodes.count(name))
                continue;
            walk(name, 1);
            // walk may refuse a node at a limit or for lack of budget. Only names it kept are
            // listed, so the category has no child missing from the index.
            if (ix.nodes.count(name))
                ix.others.push_back(name);
        }
    }
    if (budget.exhausted())
        m_faults.report("index", "the feature tree names more than " + std::to_string(kMaxIndexEntries) +
                                     " features and links, or more than " + std::to_string(kMaxIndexTextBytes) +
                                     " bytes of names, in all; the rest is left out");
    if (truncated)
        m_faults.report("tree", "the feature tree is larger than " + std::to_string(kMaxNodes) +
                                    " nodes or deeper than " + std::to_string(kMaxDepth) + "; the rest is left out");
}

// Returns a pointer owned by the feature tree, not a reference: it must not be freed, nor used
// once the device object is gone. The first lookup builds the index, so fillInfo can rely on
// m_index after a successful call.
ArvGcNode* CGigEDevice::featureNode(const CString& name) const
{
    if (!m_connected || name.empty() || name.size() > 256)
        return nullptr;
    if (!m_index)
        buildIndex();
    auto it = m_index->nodes.find(name);
    if (it != m_index->nodes.end())
        return it->second;
    // Features outside the category tree (chunk or hidden ones) by name.
    ArvDevice* d = arvDevice();
    if (!d)
        return nullptr;
    // Also finds nodes that buildIndex left out, such as helpers. They are not added to the index,
    // so each lookup of such a name comes this way again.
    ArvGcNode* node = arv_device_get_feature(d, name.c_str());
    g_object_unref(d);
    return node && ARV_IS_GC_FEATURE_NODE(node) ? node : nullptr;
}

// Needs m_index, so featureNode must have run first. A query that fails does not fail the whole:
// the field falls back to a cautious value, and the result is always true.
bool CGigEDevice::fillInfo(ArvGcNode* node, const CString& name, Backend::SNodeInfo& out) const
{
    ArvGcFeatureNode* f = ARV_GC_FEATURE_NODE(node);
    GError* error = nullptr;
    CString text;
    out = Backend::SNodeInfo();
    out.name = name;
    out.type = typeOf(node);
    out.implemented = arv_gc_feature_node_is_implemented(f, &error);
    if (failed(error, text))
        out.implemented = false;
    // A feature that is not implemented is not asked whether it is available; when the question
    // itself fails, the answer is no.
    out.available = out.implemented && arv_gc_feature_node_is_available(f, &error);
    if (failed(error, text))
        out.available = false;
    const bool locked = arv_gc_feature_node_is_locked(f, &error);
    // Called only to free the error and reset it for the calls that follow.
    failed(error, text);
    const ArvGcAccessMode mode = arv_gc_feature_node_get_actual_access_mode(f);
    const bool category = out.type == eFeatureCategory;
    // Commands are never readable, but they can be writable, which is how executeNodeNow tells
    // whether one may run now.
    out.readable = out.available && !category && out.type != eFeatureCommand
        && (mode == ARV_GC_ACCESS_MODE_RO || mode == ARV_GC_ACCESS_MODE_RW);
    out.writable = out.available && !category && !locked && (mode == ARV_GC_ACCESS_MODE_WO || mode == ARV_GC_ACCESS_MODE_RW);
    out.visibility = visibilityOf(arv_gc_feature_node_get_visibility(f));
    out.nameSpace = arv_gc_feature_node_get_name_space(f) == ARV_GC_NAME_SPACE_STANDARD ? eNameSpaceStandard : eNameSpaceCustom;
    out.displayName = bounded(arv_gc_feature_node_get_display_name(f));
    if (out.displayName.empty())
        out.displayName = name;
    out.description = bounded(arv_gc_feature_node_get_description(f));
    out.toolTip = bounded(arv_gc_feature_node_get_tooltip(f));
    auto sel = m_index->selectedBy.find(name);
    if (sel != m_index->selectedBy.end())
        out.selectors = sel->second;
    switch (out.type) {
    case eFeatureCategory: {
        std::size_t n = 0;
        for (const GSList* c = arv_gc_category_get_features(ARV_GC_CATEGORY(node)); c && n < kMaxChildren; c = c->next, ++n)
            if (c->data && (m_index->nodes.count(bounded(static_cast<const char*>(c->data)))))
                out.children.push_back(bounded(static_cast<const char*>(c->data)));
        // The added category exists in no description, so it is attached to Root here; nodeInfoNow
        // answers for it by name.
        if (name == "Root" && !m_index->others.empty())
            out.children.push_back(m_index->otherName);
        break;
    }
    case eFeatureInt: {
        ArvGcInteger* i = ARV_GC_INTEGER(node);
        out.representation = representationOf(arv_gc_integer_get_representation(i));
        out.unit = bounded(arv_gc_integer_get_unit(i));
        out.intMin = arv_gc_integer_get_min(i, &error);
        bool bad = failed(error, text);
        out.intMax = arv_gc_integer_get_max(i, &error);
        // failed() must stand before bad: the other way round, an earlier failure would skip the
        // call and hand an uncleared error to the next query.
        bad = failed(error, text) || bad;
        out.intInc = arv_gc_integer_get_inc(i, &error);
        bad = failed(error, text) || bad;
        // A step of zero or less would be useless to a client and would break the remainder taken
        // in setNodeValueNow.
        if (out.intInc <= 0)
            out.intInc = 1;
        // A range counts only when minimum, maximum and increment were all read and are in order.
        // A minimum of 10 with a maximum of 5 gives no range, and setNodeValueNow then leaves the
        // check to the device.
        out.hasIntRange = !bad && out.intMin <= out.intMax;
        if (!bad && out.intMin > out.intMax)
            m_faults.report("range:" + name, name + " reports its minimum above its maximum");
        break;
    }
    case eFeatureFloat: {
        ArvGcFloat* fl = ARV_GC_FLOAT(node);
        out.representation = representationOf(arv_gc_float_get_representation(fl));
        out.unit = bounded(arv_gc_float_get_unit(fl));
        out.floatMin = arv_gc_float_get_min(fl, &error);
        bool bad = failed(error, text);
        out.floatMax = arv_gc_float_get_max(fl, &error);
        bad = failed(error, text) || bad;
        out.floatInc = arv_gc_float_get_inc(fl, &error);
        // Unlike for integers, a failed or odd increment does not spoil the range; it becomes 0,
        // which stands for no step.
        if (failed(error, text) || !std::isfinite(out.floatInc) || out.floatInc < 0)
            out.floatInc = 0;
        out.hasFloatRange = !bad && std::isfinite(out.floatMin) && std::isfinite(out.floatMax) && out.floatMin <= out.floatMax;
        break;
    }
    case eFeatureString: {
        const gint64 n = arv_gc_string_get_max_length(ARV_GC_STRING(node), &error);
        // Zero means that no limit is known, and setNodeValueNow then skips its length check.
        // Larger limits are cut to kMaxText, the most that bounded() returns on a read.
        out.maxStringLen = failed(error, text) || n <= 0 ? 0 : uint32_t(std::min<gint64>(n, kMaxText));
        break;
    }
    case eFeatureRegister: {
        const guint64 n = arv_gc_register_get_length(ARV_GC_REGISTER(node), &error);
        // Capped at 1 MiB, so a device cannot announce a length that a client would allocate
        // blindly.
        out.registerLength = failed(error, text) ? 0 : int64_t(std::min<guint64>(n, 1u << 20));
        break;
    }
    case eFeatureEnum: {
        std::size_t n = 0;
        for (const GSList* e = arv_gc_enumeration_get_entries(ARV_GC_ENUMERATION(node)); e; e = e->next) {
            if (++n > kMaxEntries) {
                m_faults.report("entries:" + name, name + " lists more than " + std::to_string(kMaxEntries) + " entries");
                break;
            }
            if (!e->data || !ARV_IS_GC_ENUM_ENTRY(e->data))
                continue;
            ArvGcFeatureNode* ef = ARV_GC_FEATURE_NODE(e->data);
            Backend::SNodeEntry entry;
            entry.symbol = bounded(arv_gc_feature_node_get_name(ef));
            entry.displayName = bounded(arv_gc_feature_node_get_display_name(ef));
            if (entry.displayName.empty())
                entry.displayName = entry.symbol;
            entry.value = arv_gc_enum_entry_get_value(ARV_GC_ENUM_ENTRY(e->data), &error);
            if (failed(error, text))
                continue;
            const bool implemented = arv_gc_feature_node_is_implemented(ef, &error);
            failed(error, text);
            entry.available = implemented && arv_gc_feature_node_is_available(ef, &error);
            failed(error, text);
            // Entries not implemented are dropped, but those merely unavailable now stay with
            // their flag. That lets setNodeValueNow tell an unknown entry from one that cannot be
            // chosen at the moment.
            if (implemented)
                out.entries.push_back(entry);
        }
        break;
    }
    default: break;
    }
    return true;
}

bool CGigEDevice::nodeInfoNow(const CString& name, Backend::SNodeInfo& out) const
{
    std::lock_guard<std::recursive_mutex> n(m_nodeLock);
    // Checked again under the lock, because the connection may have gone while the call waited its
    // turn.
    if (!m_connected)
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
    ArvGcNode* node = featureNode(name);
    // featureNode has found nothing, since the name was chosen to match no node, but it has built
    // the index that holds this category. Its description is made up here, neither readable nor
    // writable.
    if (!node && m_index && !name.empty() && name == m_index->otherName) {
        out = Backend::SNodeInfo();
        out.name = name;
        out.type = eFeatureCategory;
        out.implemented = out.available = true;
        out.displayName = "Other features";
        out.description = "Features the camera's description lists in no category";
        out.children = m_index->others;
        return true;
    }
    if (!node)
        return refuse(eErrNotFound, "no feature " + name);
    return fillInfo(node, name, out);
}

bool CGigEDevice::getNodeValueNow(const CString& name, Backend::SNodeValue& out)
{
    std::lock_guard<std::recursive_mutex> n(m_nodeLock);
    if (!m_connected)
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
    ArvGcNode* node = featureNode(name);
    if (!node)
        return refuse(eErrNotFound, "no feature " + name);
    GError* error = nullptr;
    CString text;
    out = Backend::SNodeValue();
    out.type = typeOf(node);
    switch (out.type) {
    case eFeatureInt: out.i = arv_gc_integer_get_value(ARV_GC_INTEGER(node), &error); break;
    case eFeatureFloat: {
        out.f = arv_gc_float_get_value(ARV_GC_FLOAT(node), &error);
        // Looks at the number only when the read worked; after an error, control goes on to
        // failed() below, which frees it.
        if (!error && !std::isfinite(out.f))
            return refuse(eErrRefused, name + " read a value that is not a number");
        break;
    }
    case eFeatureBool: out.i = arv_gc_boolean_get_value(ARV_GC_BOOLEAN(node), &error) ? 1 : 0; break;
    case eFeatureString: out.s = bounded(arv_gc_string_get_value(ARV_GC_STRING(node), &error)); break;
    case eFeatureEnum: {
        out.s = bounded(arv_gc_enumeration_get_string_value(ARV_GC_ENUMERATION(node), &error));
        // The number is read only after the symbol was, because the second call needs an error
        // that is still null.
        if (!error)
            out.i = arv_gc_enumeration_get_int_value(ARV_GC_ENUMERATION(node), &error);
        break;
    }
    // Categories, commands, raw registers and unknown nodes end here.
    default: return refuse(eErrWrongType, name + " has no value to read");
    }
    if (failed(error, text))
        return refuse(eErrRefused, name + ": " + text);
    return true;
}

bool CGigEDevice::setNodeValueNow(const CString& name, const Backend::SNodeValue& value)
{
    {
        std::lock_guard<std::recursive_mutex> n(m_nodeLock);
        if (!m_connected)
            return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
        if (!isController())
            return refuse(eErrAccessDenied, "camera " + identity().key + " is opened without control");
        ArvGcNode* node = featureNode(name);
        if (!node)
            return refuse(eErrNotFound, "no feature " + name);
        // Filled afresh for each write, since limits and access can change with other features.
        Backend::SNodeInfo info;
        fillInfo(node, name, info);
        if (!info.writable)
            return refuse(eErrAccessDenied, name + " is not writable now");
        GError* error = nullptr;
        CString text;
        switch (info.type) {
        case eFeatureInt: {
            if (info.hasIntRange && (value.i < info.intMin || value.i > info.intMax))
                return refuse(eErrOutOfRange, name + " " + std::to_string(value.i) + " outside " +
                                                  std::to_string(info.intMin) + ".." + std::to_string(info.intMax));
            // Steps count from the minimum, not from zero. With minimum 16 and step 8, 40 passes
            // (24 % 8 is 0) and 42 is refused (26 % 8 is 2).
            if (info.hasIntRange && info.intInc > 1 && (value.i - info.intMin) % info.intInc != 0)
                return refuse(eErrOutOfRange, name + " " + std::to_string(value.i) + " is not a step of " +
                                                  std::to_string(info.intInc) + " from " + std::to_string(info.intMin));
            arv_gc_integer_set_value(ARV_GC_INTEGER(node), value.i, &error);
            break;
        }
        case eFeatureFloat: {
            // An integer is accepted for a float feature and converted; for other value types the
            // float member is taken.
            const double v = value.type == eFeatureInt ? double(value.i) : value.f;
            if (!std::isfinite(v) || (info.hasFloatRange && (v < info.floatMin || v > info.floatMax)))
                return refuse(eErrOutOfRange, name + " " + std::to_string(v) + " outside " + std::to_string(info.floatMin) +
                                                  ".." + std::to_string(info.floatMax));
            arv_gc_float_set_value(ARV_GC_FLOAT(node), v, &error);
            break;
        }
        case eFeatureBool: arv_gc_boolean_set_value(ARV_GC_BOOLEAN(node), value.i != 0, &error); break;
        case eFeatureString: {
            if (info.maxStringLen && value.s.size() > info.maxStringLen)
                return refuse(eErrOutOfRange, name + " takes at most " + std::to_string(info.maxStringLen) + " characters");
            arv_gc_string_set_value(ARV_GC_STRING(node), value.s.c_str(), &error);
            break;
        }
        case eFeatureEnum: {
            const Backend::SNodeEntry* entry = nullptr;
            // Matches by symbol or by number, as the caller asked, and the last match wins. The
            // write below uses the symbol either way, so a number is only a way to find the entry.
            for (const auto& e : info.entries)
                if (value.bySymbol ? e.symbol == value.s : e.value == value.i)
                    entry = &e;
            if (!entry)
                return refuse(eErrOutOfRange, name + " has no entry " + (value.bySymbol ? value.s : std::to_string(value.i)));
            if (!entry->available)
                return refuse(eErrNotAvailable, name + " entry " + entry->symbol + " is not available now");
            arv_gc_enumeration_set_string_value(ARV_GC_ENUMERATION(node), entry->symbol.c_str(), &error);
            break;
        }
        default: return refuse(eErrWrongType, name + " has no value to write");
        }
        if (failed(error, text))
            return refuse(eErrRefused, name + ": " + text);
    }
    reportInvalidated(name);
    // A write may change the payload size of a running stream (Width, PixelFormat, ...).
    TVector<std::weak_ptr<CGigEStream>> streams;
    {
        std::lock_guard<std::mutex> l(m_lock);
        // The list is copied under m_lock and the streams are called without it. Streams that have
        // ended fail to lock below and are passed over.
        streams = m_streams;
    }
    // These features also change when frames are expected, so the streams hear of them separately
    // from a change of payload size.
    const bool mode = name == "AcquisitionMode" || name == "TriggerMode" || name == "TriggerSelector" ||
                      name == "AcquisitionFrameRate";
    for (auto& w : streams)
        if (auto s = w.lock()) {
            s->payloadMayHaveChanged();
            if (mode)
                s->modeMayHaveChanged();
        }
    return true;
}

bool CGigEDevice::executeNodeNow(const CString& name)
{
    {
        std::lock_guard<std::recursive_mutex> n(m_nodeLock);
        if (!m_connected)
            return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
        if (!isController())
            return refuse(eErrAccessDenied, "camera " + identity().key + " is opened without control");
        ArvGcNode* node = featureNode(name);
        if (!node)
            return refuse(eErrNotFound, "no feature " + name);
        if (!ARV_IS_GC_COMMAND(node))
            return refuse(eErrWrongType, name + " is not a command");
        Backend::SNodeInfo info;
        fillInfo(node, name, info);
        // For a command, writable means that it is available, unlocked and allowed to run.
        if (!info.writable)
            return refuse(eErrAccessDenied, name + " cannot be executed now");
        GError* error = nullptr;
        CString text;
        arv_gc_command_execute(ARV_GC_COMMAND(node), &error);
        if (failed(error, text))
            return refuse(eErrRefused, name + ": " + text);
    }
    // Reached only after the command succeeded. A command can be an invalidator too, so the
    // features that name it are reported just as after a write.
    reportInvalidated(name);
    return true;
}

// The node calls of the SDK: each on the device's call thread, its caller waiting a bounded time.
bool CGigEDevice::nodeInfo(const CString& name, Backend::SNodeInfo& out) const
{
    if (!m_connected)
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
    // Shared with the queued call, which may outlive the caller's wait; a late answer lands here
    // and not in the caller's object.
    auto info = std::make_shared<Backend::SNodeInfo>();
    auto* self = const_cast<CGigEDevice*>(this);
    // The method is const to its callers, but the bounded call needs the device as non-const,
    // hence the cast above.
    if (!self->runBounded("the description of " + name, [self, name, info] { return self->nodeInfoNow(name, *info); }))
        return false;
    out = std::move(*info);
    return true;
}

bool CGigEDevice::getNodeValue(const CString& name, Backend::SNodeValue& out)
{
    if (!m_connected)
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
    auto value = std::make_shared<Backend::SNodeValue>();
    if (!runBounded("the read of " + name, [this, name, value] { return getNodeValueNow(name, *value); }))
        return false;
    // out is set only on success, so the partly filled value of a refused read does not reach the
    // caller.
    out = *value;
    return true;
}

bool CGigEDevice::setNodeValue(const CString& name, const Backend::SNodeValue& value)
{
    if (!m_connected)
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
    // Name and value are captured by copy, so the queued write does not depend on the caller's
    // objects staying alive.
    return runBounded("the write of " + name, [this, name, value] { return setNodeValueNow(name, value); });
}

bool CGigEDevice::executeNode(const CString& name)
{
    if (!m_connected)
        return refuse(eErrNotConnected, "camera " + identity().key + " is not connected");
    return runBounded("the command " + name, [this, name] { return executeNodeNow(name); });
}

// Features whose value a write may have changed: those the written one selects and those
// that name it as their invalidator.
void CGigEDevice::reportInvalidated(const CString& written)
{
    TVector<CString> names;
    {
        std::lock_guard<std::recursive_mutex> n(m_nodeLock);
        // Without an index no links are known, and nothing is reported.
        if (!m_index)
            return;
        auto inv = m_index->invalidates.find(written);
        if (inv != m_index->invalidates.end())
            names = inv->second;
        // The map runs from the selected feature to its selectors, so the opposite question needs
        // a pass over all of it. For a write of GainSelector, the entry Gain holds that name and
        // Gain is added.
        for (const auto& s : m_index->selectedBy)
            for (const CString& by : s.second)
                if (by == written)
                    names.push_back(s.first);
    }
    if (names.empty())
        return;
    // A feature can be both selected and invalidated by the written one and so be listed twice.
    // unique drops only neighbours that are equal, hence the sort first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // Called after the scope above has released m_nodeLock, so this method does not hold it while
    // the sink runs.
    if (auto s = sink())
        s->onParamsChanged(names);
}

} // namespace GigE
} // namespace GenICam
} // namespace Corvan
