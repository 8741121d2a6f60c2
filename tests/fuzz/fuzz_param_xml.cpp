// Fuzz target: a parameter file (XML) read with its bounds, then walked the way
// the import walks it (manifest, model, every element of the configuration), then
// written the way an export writes it, which must read back.
#include "LogicProcessor/Device/ParamXmlFile.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>

namespace {
int walk(TiXmlElement* parent, int depth)
{
    int count = 0;
    for (TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
        ++count;
        const std::string tag = child->ValueStr();
        const char* type = child->Attribute("type");
        const char* value = child->Attribute("value");
        const char* name = child->Attribute("name");
        count += int((type ? 1 : 0) + (value ? 1 : 0) + (name ? 1 : 0) + tag.size() % 2);
        if (depth < 64)
            count += walk(child, depth + 1);
    }
    return count;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiXmlDocument doc;
    std::string why;
    if (ParamXml::parse(QByteArray(reinterpret_cast<const char*>(data), int(size)), doc, &why) != 0)
        return 0;
    TiXmlElement* root = doc.FirstChildElement();
    if (!root)
        return 0;
    if (TiXmlElement* manifest = root->FirstChildElement("Manifest"))
        if (TiXmlElement* model = manifest->FirstChildElement("DeviceModel"))
            (void)model->GetText();
    if (TiXmlElement* config = root->FirstChildElement("CameraConfig"))
        walk(config, 0);
    // What an export writes of the document is well-formed: it reads back, within the
    // bounds whenever its size is (unless the root's name is no XML name, which leaves
    // the declaration alone).
    const QByteArray printed = ParamXml::print(doc);
    if (printed.size() <= ParamXml::kMaxBytes && printed.count('<') > 1) {
        TiXmlDocument again;
        if (ParamXml::parse(printed, again, &why) != 0) {
            std::fprintf(stderr, "printed document does not read back: %s\n", why.c_str());
            std::abort();
        }
    }
    return 0;
}
