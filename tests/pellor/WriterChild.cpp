// A writer beside another in one log folder: takes its file, says so by making
// "ready-<tag>", waits for "go", then logs its records as fast as it can.
// Arguments: tag, records, the bound of a log file in bytes, and optionally the process
// id the file names carry (two writers of one id without pid namespaces).
#include "Pellor.h"
#include "PellorTesting.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const std::string tag = argv[1];
    const int count = std::atoi(argv[2]);
    setLogFileSizeLimit(std::strtoull(argv[3], nullptr, 10));
    setLogFileCount(0);
    setLogFolderSizeLimit(0);
    if (argc > 4)
        pellorSetProcessIdForNames(std::atoi(argv[4]));
    InitLogModule();
    setLogLevel(2);
    if (FILE* ready = std::fopen(("ready-" + tag).c_str(), "w"))
        std::fclose(ready);
    // The test makes "go" once both writers hold their files.
    for (int i = 0; i < 120000 && ::access("go", F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < count; ++i)
        LogPrint(2, "w", 1, "g", "[INFO] %s %d abcdefghijklmnopqrstuvwxyz0123456789", tag.c_str(), i);
    DestroyLogModule();
    return 0;
}
