// CCameraDevice: snapshot of every parameter as records.
#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Device/CameraDevice_p.h"

#include "Pellor.h"

#include <QReadLocker>

#include <algorithm>
#include <cstring>

using namespace Corvan::GenICam;

namespace {

// Walks the camera's feature tree and turns readable, visible features into SParamInfo records.
// saveParamsToVec takes the camera read lock, collects which features each selector governs, and
// starts `walk` on the children of Root. Plain features go to `records`; walkSelector sets a
// selector to each entry in turn and adds one group per entry to `groups`. The shared `written`
// set keeps features already captured in a group from being recorded again by `walk`. Selector
// values on the camera change while the walk runs.
struct SnapshotWalk {
    CCameraDevice* device;
    CInternalCameraPtr camera;
    const SelectedFeatureMap& selected;
    std::set<std::string>& written;
    std::vector<SParamInfo>& records;
    std::vector<std::vector<SParamInfo>>& groups;
    int depth = 0;

    SParamInfo read(const std::string& name)
    {
        SParamInfo info;
        // The result of getValue is not looked at and the record is added either way, so zeroing
        // gives a defined value to fields it does not set.
        std::memset(&info, 0, sizeof(info));
        device->getValue(QString::fromLocal8Bit(name.c_str()), info);
        return info;
    }

    bool readableVisible(CInternalParameterNode& node)
    {
        // Starts as invisible, and the comparison relies on visible levels ranking below
        // eVisibilityInvisible. A visibility that cannot be read counts as hidden.
        int32_t visibility = eVisibilityInvisible;
        return node.isValid() && node.isReadable() && node.getVisibility(visibility) &&
               visibility < eVisibilityInvisible;
    }

    // One selector: a group per entry, the entry current at start last (so the
    // camera ends where it was). `group` receives nested selectors' records.
    bool walkSelector(const std::string& name, CInternalParameterNode& node, bool nested)
    {
        TVector<SEnumEntry> entries;
        if (!node.getEnumEntry(entries) || entries.empty()) {
            LOG_AT(PELLOR_LEVEL_ERROR, "get enum entry error. %s\n", name.c_str());
            return false;
        }
        uint64_t current = 0;
        if (!node.getEnumValue(current)) {
            LOG_AT(PELLOR_LEVEL_ERROR, "get enum value error. %s\n", name.c_str());
            return false;
        }
        auto it = std::find_if(entries.begin(), entries.end(), [&](const SEnumEntry& e) { return e.value == current; });
        if (it == entries.end()) {
            LOG_AT(PELLOR_LEVEL_ERROR, "enum value does not match enties. name: %s, value: %d", name.c_str(), static_cast<int>(current));
            return false;
        }
        // Copied before the erase, which invalidates `it`. Entries 0, 1, 2 with 1 current are
        // walked as 0, 2, 1.
        SEnumEntry last = *it;
        entries.erase(it);
        entries.push_back(last);
        // `at` throws for an unknown name, so callers must check `selected` first, as both do.
        const auto& selectedNames = selected.at(name);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const bool lastEntry = i + 1 == entries.size();
            // Must come before the reads below, since the governed features show the values of the
            // entry selected at that moment.
            node.setEnumValue(entries[i].value);
            std::vector<SParamInfo> group;
            group.push_back(read(name));
            for (const std::string& child : selectedNames) {
                CInternalParameterNode childNode(camera, child.c_str());
                if (!readableVisible(childNode))
                    continue;
                group.push_back(read(child));
                // From depth 8 on, a nested selector is recorded with its current value only and
                // its entries are not walked.
                if (selected.count(child) && depth < 8) {
                    ++depth;
                    // As the file writer: a selector already written is not walked again.
                    const bool ok = written.count(child) || walkSelector(child, childNode, !lastEntry);
                    --depth;
                    if (!ok)
                        return false;
                    // Marked only at the last entry: an earlier mark would stop the child from
                    // being walked for the remaining entries.
                    if (lastEntry)
                        written.insert(child);
                } else if (!nested) {
                    written.insert(child);
                }
            }
            // Nested selectors push their groups while this one is still being filled, so inner
            // groups come before the outer group in `groups`.
            groups.push_back(group);
        }
        return true;
    }

    // Returns false only when a selector walk failed, which ends the walk at each level above.
    // Filtered, already written and too deep names count as success.
    bool walk(const std::string& name)
    {
        if (isFilteredFeatureName(name.c_str())) {
            LOG_AT(PELLOR_LEVEL_INFO, "Filter: %s", name.c_str());
            return true;
        }
        if (written.count(name) || depth > 64)
            return true;
        CInternalParameterNode node(camera, name.c_str());
        bool listed = false;
        if (readableVisible(node)) {
            if (selected.count(name))
                return walkSelector(name, node, false);
            records.push_back(read(name));
            listed = true;
        }
        int32_t type = 0;
        // A category that is not readable and visible is not listed, and its whole subtree is then
        // left out.
        if (listed && node.getType(type) && type == eFeatureCategory) {
            TVector<CString> children;
            node.getChildren(children);
            LOG_AT(PELLOR_LEVEL_INFO, "write param[%s]'s children, count: %d.\n", name.c_str(), static_cast<int>(children.size()));
            ++depth;
            for (const CString& child : children) {
                if (!walk(child)) {
                    --depth;
                    return false;
                }
            }
            --depth;
        }
        return true;
    }
};

} // namespace

int CCameraDevice::saveParamsToVec(std::vector<SParamInfo>& records, std::vector<std::vector<SParamInfo>>& groups)
{
    QReadLocker lock(&d->m_cameraLock);
    if (!internalConnected())
        return static_cast<int>(0x80000004u);
    CInternalParameterNode root(d->internalPtr, "Root");
    if (!root.isValid())
        return static_cast<int>(0x80000004u);
    SelectedFeatureMap selected;
    collectSelectedFeatures(this, root, selected);
    TVector<CString> children;
    if (!root.getChildren(children))
        return static_cast<int>(0x80000004u);
    std::set<std::string> written;
    // Records and groups are appended; what the caller's vectors already hold stays. When a child
    // fails, the loop ends, what was gathered is kept and the call returns 0.
    SnapshotWalk walk{this, d->internalPtr, selected, written, records, groups};
    for (const CString& child : children) {
        if (!walk.walk(child))
            break;
    }
    return 0;
}
