// Contents of the blocks the simulated reader serves.
#include "SimCameraImpl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace Corvan {
namespace GenICam {
namespace Sim {

namespace {
// Turns the model's JSON and the multi-configuration state into block bytes: JSON documents, a
// small text table, 24-bit bitmaps and ZIP archives. The builders keep no state between calls, so
// the same input gives the same bytes. The light package is made in steps: makeBitmap draws a
// checker, tintedBitmap recolours it in place, and makeZip packs the pictures behind their
// description. Binary headers are written through put16 and put32, which fixes their byte order
// whatever the host.
TVector<uint8_t> bytes(const QByteArray& a) { return TVector<uint8_t>(a.begin(), a.end()); }
QString q(const CString& s) { return QString::fromUtf8(s.c_str()); }

// Low byte first, as both the ZIP and the BMP format need: 0x1234 is stored as 34 12.
void put16(TVector<uint8_t>& b, uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
void put32(TVector<uint8_t>& b, uint32_t v) { put16(b, uint16_t(v)); put16(b, uint16_t(v >> 16)); }

// The shared crc32 inverts nothing itself, so both inversions are made here; an entry without data
// gives 0.
uint32_t zipCrc(const TVector<uint8_t>& data)
{
    // The archive format uses the common CRC-32 (inverted initial value and result).
    return ~crc32(data.data(), data.size(), 0xFFFFFFFFu);
}

// A ZIP archive with stored (uncompressed) entries.
TVector<uint8_t> makeZip(const TVector<std::pair<CString, TVector<uint8_t>>>& entries)
{
    // Both parts grow in one loop: `out` takes each local header with its data, `central` the
    // directory record that points back to it. The directory can be appended only when all entries
    // are placed.
    TVector<uint8_t> out, central;
    for (const auto& e : entries) {
        // Taken before the header is appended, since the directory must point at the header's
        // first byte. A header has 30 bytes, so after a first entry with a 5-character name and 10
        // data bytes the second starts at 45.
        const uint32_t offset = uint32_t(out.size());
        const uint32_t crc = zipCrc(e.second);
        const uint32_t size = uint32_t(e.second.size());
        put32(out, 0x04034b50); put16(out, 10); put16(out, 0); put16(out, 0);
        // The date field 0x21 is 1 January 1980, the earliest the format knows; being constant, it
        // keeps the archive bytes repeatable. The size is written twice because stored data is as
        // long packed as unpacked.
        put16(out, 0); put16(out, 0x21); put32(out, crc); put32(out, size); put32(out, size);
        put16(out, uint16_t(e.first.size())); put16(out, 0);
        out.insert(out.end(), e.first.begin(), e.first.end());
        out.insert(out.end(), e.second.begin(), e.second.end());
        put32(central, 0x02014b50); put16(central, 20); put16(central, 10); put16(central, 0); put16(central, 0);
        put16(central, 0); put16(central, 0x21); put32(central, crc); put32(central, size); put32(central, size);
        put16(central, uint16_t(e.first.size())); put16(central, 0); put16(central, 0); put16(central, 0); put16(central, 0);
        // A name ending in a slash is marked as a directory (attribute 0x10).
        put32(central, e.first.back() == '/' ? 0x10 : 0); put32(central, offset);
        central.insert(central.end(), e.first.begin(), e.first.end());
    }
    // Must be read before the directory is appended, as the end record gives the place where the
    // directory starts.
    const uint32_t cdOffset = uint32_t(out.size());
    out.insert(out.end(), central.begin(), central.end());
    put32(out, 0x06054b50); put16(out, 0); put16(out, 0);
    // The entry counts are 16-bit fields and the sizes and offsets 32-bit ones, which bounds what
    // an archive built here can hold.
    put16(out, uint16_t(entries.size())); put16(out, uint16_t(entries.size()));
    put32(out, uint32_t(central.size())); put32(out, cdOffset); put16(out, 0);
    return out;
}
} // namespace

TVector<uint8_t> makeBitmap(int width, int height, uint8_t shade)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t dataSize = uint32_t(rowBytes * height);
    TVector<uint8_t> b;
    b.push_back('B'); b.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header; tintedBitmap relies on the
    // pixels starting there.
    put32(b, 54 + dataSize); put32(b, 0); put32(b, 54);
    // A positive height means that the rows are stored from the bottom up, so the first row
    // written is the lowest one shown.
    put32(b, 40); put32(b, uint32_t(width)); put32(b, uint32_t(height)); put16(b, 1); put16(b, 24);
    put32(b, 0); put32(b, dataSize); put32(b, 2835); put32(b, 2835); put32(b, 0); put32(b, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Squares of 4 by 4 pixels alternate between the two shades. With shade 90, pixel (0,
            // 0) gets 45 and pixel (4, 0) gets 90.
            const uint8_t v = uint8_t(((x / 4 + y / 4) % 2) ? shade : shade / 2);
            b.push_back(v); b.push_back(v); b.push_back(v);
        }
        for (int p = width * 3; p < rowBytes; ++p)
            b.push_back(0);
    }
    return b;
}

TVector<uint8_t> makeLanguagePackage(const SimModel& model)
{
    // One flat object holds everything, told apart by key prefix: "Feature:" plus the name, or
    // "EnumEntry:" plus name, slash and symbol. QJsonObject sorts its keys, so the model's order
    // does not show in the output.
    QJsonObject root;
    for (const CString& name : model.order()) {
        const SimFeature* f = model.find(name);
        if (!f)
            continue;
        QJsonObject o;
        o.insert("Name", q(f->zh));
        // Empty texts fall back within their own language: the tooltip to the `zh` name, the
        // description on the next line to the display name.
        o.insert("ToolTip", q(f->toolTip.empty() ? f->zh : f->toolTip));
        o.insert("Description", q(f->description.empty() ? f->display : f->description));
        o.insert("Eng", q(f->display));
        root.insert("Feature:" + q(name), o);
        for (const auto& e : f->entries) {
            QJsonObject eo;
            eo.insert("Name", q(e.zh));
            eo.insert("Eng", q(e.display));
            root.insert("EnumEntry:" + q(name) + "/" + q(e.symbol), eo);
        }
    }
    // Multi-configuration group keys with names of their own.
    const QJsonObject groups = model.blocks().value("multiConfig").toObject().value("groups").toObject();
    // Groups share the "Feature:" prefix with real features and are inserted later, so a group
    // with a feature's name replaces that feature's entry. Without an "eng" string the key itself
    // serves as the English name.
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        const QJsonObject g = it.value().toObject();
        if (!g.contains("zh"))
            continue;
        QJsonObject o;
        o.insert("Name", g.value("zh").toString());
        o.insert("Eng", g.value("eng").toString(it.key()));
        root.insert("Feature:" + it.key(), o);
    }
    return bytes(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

TVector<uint8_t> makeParamTable(const SimModel& model)
{
    const QJsonObject table = model.blocks().value("paramTable").toObject();
    // The frame is written even when no row follows, so this block is not empty for a model
    // without a table.
    QByteArray text = "ParamTable\n{\n";
    // A row is kept only if the feature it names exists in the model, so the table does not point
    // at features the model lacks.
    for (auto it = table.begin(); it != table.end(); ++it)
        if (model.find(it.value().toString().toStdString()))
            text += it.key().toUtf8() + ":" + it.value().toString().toUtf8() + "\n";
    text += "}\n";
    return bytes(text);
}

TVector<uint8_t> makeRunLogTable(const SimModel& model)
{
    QJsonObject table = model.blocks().value("runLogTable").toObject();
    // Items a description part adds to the table.
    const QJsonObject more = model.blocks().value("runLogTableItems").toObject();
    // Inserting replaces equal keys, so an added item wins over the table's own.
    for (auto it = more.begin(); it != more.end(); ++it)
        table.insert(it.key(), it.value());
    // With no items the block has no bytes at all, rather than an empty JSON object.
    if (table.isEmpty())
        return {};
    return bytes(QJsonDocument(table).toJson(QJsonDocument::Indented));
}

namespace {
// A light picture: the checker of makeBitmap tinted (lit: warm, hover: cool).
TVector<uint8_t> tintedBitmap(int width, int height, bool lit)
{
    TVector<uint8_t> b = makeBitmap(width, height, lit ? 250 : 170);
    // Must be the same padding rule as in makeBitmap, or the rows after the first would be tinted
    // at shifted pixels.
    const int rowBytes = (width * 3 + 3) & ~3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // For width 5, pixel (1, 1) lies at 54 + 16 + 3 = 73. Lit pictures keep a quarter of
            // the blue (250 becomes 62), hover pictures a third of the red (170 becomes 56).
            uint8_t* px = b.data() + 54 + y * rowBytes + x * 3; // B, G, R
            if (lit)
                px[0] = uint8_t(px[0] / 4);
            else
                px[2] = uint8_t(px[2] / 3);
        }
    return b;
}
} // namespace

TVector<uint8_t> makeLedPackage(const SimModel& model)
{
    const QJsonObject led = model.blocks().value("ledPackage").toObject();
    if (led.isEmpty())
        return {};
    // Description and pictures at the archive root; group pictures sized to their areas.
    TVector<std::pair<CString, TVector<uint8_t>>> entries;
    const QJsonObject desc = led.value("description").toObject();
    entries.push_back({"light.json", bytes(QJsonDocument(desc).toJson(QJsonDocument::Indented))});
    const QJsonObject inner = desc.value("InnerLights").toObject();
    const QStringList size = inner.value("backPic").toString().split('*');
    // "640*480" gives 640 by 480; a text that does not split into exactly two parts gives 200 by
    // 200. A part that is no number becomes 0, which the bound below raises to 1.
    const int w = size.size() == 2 ? size[0].toInt() : 200, h = size.size() == 2 ? size[1].toInt() : 200;
    entries.push_back({inner.value("Img_bg").toString().toStdString(), makeBitmap(qBound(1, w, 1024), qBound(1, h, 1024), 90)});
    for (const QJsonValue& g : inner.value("LightGroups").toArray()) {
        const QJsonObject go = g.toObject();
        const QJsonArray r = go.value("Rect").toArray();
        // Corners of 16 bits at most: the sums below stay small.
        int64_t c[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            wholeNumberIn(r.at(i), -65535, 65535, c[i]);
        // Both corners belong to the area, hence the + 1: 10 to 19 is 10 pixels wide. Swapped
        // corners give 1 instead of a negative size, and 1024 limits the memory a picture takes.
        const int gw = int(qBound<int64_t>(1, c[2] - c[0] + 1, 1024));
        const int gh = int(qBound<int64_t>(1, c[3] - c[1] + 1, 1024));
        entries.push_back({go.value("Img_hover").toString().toStdString(), tintedBitmap(gw, gh, false)});
        entries.push_back({go.value("Img_selected").toString().toStdString(), tintedBitmap(gw, gh, true)});
    }
    return makeZip(entries);
}

TVector<uint8_t> makeMultiConfigDocument(const MultiConfigState& mc)
{
    QJsonObject manage;
    QJsonArray names, configured, switchEnable;
    // The position in each array is the configuration's number, so all the arrays here and the
    // value arrays below must keep the same eight places.
    for (int k = 0; k < 8; ++k) {
        names.append(q(mc.names[k]));
        configured.append(mc.configured[k]);
        switchEnable.append(mc.switchEnable[k]);
    }
    manage.insert("cfgName", QJsonObject{{"nodeId", 1}, {"type", "String"}, {"value", names}});
    manage.insert("currCfgId", QJsonObject{{"value", mc.current}});
    manage.insert("cfgIsConfigured", QJsonObject{{"nodeId", 2}, {"type", "Integer"}, {"value", configured}});
    manage.insert("cfgSwitchEnable", QJsonObject{{"nodeId", 3}, {"type", "Integer"}, {"value", switchEnable}});
    QJsonObject params;
    // Counts on across the groups, so no two parameters share a number; reordering groups or
    // parameters renumbers them.
    int nodeId = 100;
    for (const auto& g : mc.groups) {
        QJsonObject group;
        group.insert("GroupId", g.id);
        for (std::size_t i = 0; i < g.params.size(); ++i) {
            const CString& p = g.params[i];
            // `types` runs parallel to `params` and must be as long.
            const bool isFloat = g.types[i] == "Float";
            QJsonArray values;
            for (int k = 0; k < 8; ++k) {
                auto it = mc.values[k].find(p);
                // A parameter without a value in configuration k is written as 0, so that later
                // values keep their place.
                const double v = it == mc.values[k].end() ? 0.0 : it->second;
                if (isFloat)
                    values.append(v);
                else
                    values.append(static_cast<qint64>(v));
            }
            group.insert(q(p), QJsonObject{{"nodeId", nodeId++}, {"type", q(g.types[i])}, {"value", values}});
        }
        params.insert(q(g.name), group);
    }
    QJsonArray publicParams;
    for (const auto& p : mc.publicParams)
        publicParams.append(q(p));
    QJsonObject root;
    root.insert("SwitchCfgManage", manage);
    root.insert("SwitchCfgParam", params);
    root.insert("PublicParam", QJsonObject{{"paramNode", publicParams}});
    return bytes(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

bool makeGenICamFile(const SimModel& model, CString& name, TVector<uint8_t>& out)
{
    // Without a declared name the function returns false before it touches `name` or `out`.
    const QString declared = model.files().value("genicam").toObject().value("name").toString();
    if (declared.isEmpty())
        return false;
    name = declared.toStdString();
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RegisterDescription ModelName=\"";
    // Escaping keeps the attributes well formed: a model named A&B is written as A&amp;B.
    xml += QString::fromStdString(model.identity().model).toHtmlEscaped().toUtf8() + "\" VendorName=\"";
    xml += QString::fromStdString(model.identity().vendor).toHtmlEscaped().toUtf8() + "\">\n";
    for (const CString& feature : model.order()) {
        const SimFeature* f = model.find(feature);
        if (!f)
            continue;
        xml += "  <Node Name=\"" + QString::fromStdString(feature).toHtmlEscaped().toUtf8() + "\"/>\n";
    }
    xml += "</RegisterDescription>\n";
    if (declared.endsWith(".zip", Qt::CaseInsensitive)) {
        // Cuts the four characters of the ending, so "cam.zip" holds "cam.xml".
        const CString inner = declared.left(declared.size() - 4).toStdString() + ".xml";
        out = makeZip({{inner, bytes(xml)}});
    } else {
        out = bytes(xml);
    }
    return true;
}

} // namespace Sim
} // namespace GenICam
} // namespace Corvan
