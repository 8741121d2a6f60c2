// Logs the number of records given on the command line, then returns from main
// without DestroyLogModule: the exit hook must still bring every record to the file.
// Optional arguments: the bound of a log file and of the log folder, in bytes; a tag:
// then "[ERROR] <tag> first error" comes first, "[ERROR] <tag> last error" after half
// of the records.
#include "Pellor.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 0;
    if (argc > 2)
        setLogFileSizeLimit(std::strtoull(argv[2], nullptr, 10));
    if (argc > 3)
        setLogFolderSizeLimit(std::strtoull(argv[3], nullptr, 10));
    const char* tag = argc > 4 ? argv[4] : nullptr;
    InitLogModule();
    setLogLevel(2);
    if (tag)
        LOG_ERROR("%s first error", tag);
    for (int i = 0; i < count; ++i) {
        if (tag && i == count / 2)
            LOG_ERROR("%s last error", tag);
        LOG_INFO("exit record %d", i);
    }
    return 0;
}
