// Fuzz target: a simulated camera's description (JSON). The input is the
// description file; a byte 0 splits off a part of it ("<name>.d/part.json").
// A small base description sits beside it for "extends" to name.
#include "FuzzScratch.h"
#include "SimModel.h"

#include <QDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace Corvan::GenICam;

namespace {
// Feeds each input to the camera model loader as files in the scratch folder. The base description
// and the part's folder are made once at start; each input then rewrites the main file and writes
// or removes the part before load reads from disk. For a model that loads, the initial value of
// each feature found is turned into text.
const char kBase[] = R"({"identity":{"vendor":"General","model":"Base","version":"V1"},
 "tree":{"name":"Root","type":"category","children":[
  {"name":"Exposure","type":"float","value":100.0,"min":1,"max":1000},
  {"name":"Mode","type":"enum","entries":[["Off",0,"off"],["On",1,"on"]],"value":"On"},
  {"name":"Label","type":"string","value":"x","maxLen":16},
  {"name":"Count","type":"int","value":3,"min":0,"max":10}]}})";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const QString folder = fuzzsupport::scratch();
    // sizeof counts the literal's closing zero byte, which must stay out of the JSON file.
    fuzzsupport::writeFile(folder + QStringLiteral("/base.json"), kBase, sizeof kBase - 1);
    QDir().mkpath(folder + QStringLiteral("/fuzz.d"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzzsupport::scratch();
    const char* text = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(text, 0, size);
    // For five bytes with the zero at index 2, mainSize is 2 and the part gets 5 - 2 - 1 = 2
    // bytes.
    const size_t mainSize = zero ? size_t(static_cast<const char*>(zero) - text) : size;
    fuzzsupport::writeFile(folder + QStringLiteral("/fuzz.json"), text, mainSize);
    const QString part = folder + QStringLiteral("/fuzz.d/part.json");
    // Without a zero byte the part is removed, or one left by an earlier input would affect this
    // run.
    if (zero)
        fuzzsupport::writeFile(part, text + mainSize + 1, size - mainSize - 1);
    else
        QFile::remove(part);
    CString error;
    if (auto model = Sim::SimModel::load(folder.toStdString(), "fuzz.json", &error)) {
        for (const CString& name : model->order()) {
            if (const Sim::SimFeature* f = model->find(name))
                (void)Sim::valueToText(*f, f->initial);
        }
    }
    return 0;
}
