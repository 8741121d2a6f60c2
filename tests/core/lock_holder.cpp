// Takes the lock on a file, says "locked" on standard output and keeps it until
// standard input closes (or the process is killed).
#include "LogicProcessor/Core/FileLock.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    CFileLock lock(QString::fromLocal8Bit(argv[1]), 10000);
    if (!lock.isLocked())
        return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
