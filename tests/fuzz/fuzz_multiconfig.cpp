// Fuzz target: the camera's multi-configuration table (JSON), parsed and written back.
#include "FuzzScratch.h"
#include "LogicProcessor/MultiConfig/MultiCfgJsonData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMultiCfgJsonData parser;
    SMultiCfgData out;
    parser.parseJsonData(fuzzsupport::bytes(data, size), out);
    return 0;
}
