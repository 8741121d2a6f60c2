// Takes an instance slot as a second running program would once a line arrives
// on standard input, prints it, and keeps it until standard input closes; a line
// "crash" kills it instead, so nothing frees the slot.
#include "LogicProcessor/Core/Preferences.h"

#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    SConfigurationEnvironment env;
    env.programDir = QString::fromLocal8Bit(argv[1]);
    env.appDataDir = QString::fromLocal8Bit(argv[2]);
    env.homeDir = env.appDataDir;
    env.appName = QStringLiteral("Tavrin");
    std::string line;
    std::getline(std::cin, line); // start signal: every helper begins at once
    {
        CConfiguration configuration(env);
        std::printf("%d\n", configuration.instanceSlot);
        std::fflush(stdout);
        std::getline(std::cin, line);
        if (line == "crash")
            std::raise(SIGKILL);
    }
    return 0;
}
