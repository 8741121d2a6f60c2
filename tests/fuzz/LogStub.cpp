// Log functions for the fuzz build: formats every message (so format faults
// show) and drops it.
#include "Pellor.h"

#include <cstdarg>
#include <cstdio>

extern "C" void LogPrint(int, const char*, int, const char*, const char* format, ...)
{
    char buffer[PELLOR_MESSAGE_MAX];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
}

std::string pellorQualifiedName(const char* prettyFunction) { return prettyFunction ? prettyFunction : ""; }
