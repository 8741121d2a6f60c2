// Fuzz target: the user configuration file (".cacfg", XML) loaded into a
// configuration whose folders are all scratch folders.
#include "FuzzScratch.h"
#include "LogicProcessor/Core/Preferences.h"

#include <QDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
// Writes each input to one scratch file and loads it into a single configuration object, built on
// the first call and kept for the life of the process. Since that object outlives an input, the
// entry point sets its defaults again before each load.
CConfiguration& configuration()
{
    static std::unique_ptr<CConfiguration> config = [] {
        const QString root = fuzzsupport::scratch();
        SConfigurationEnvironment env;
        env.programDir = root + QStringLiteral("/program");
        env.homeDir = root + QStringLiteral("/home");
        env.appDataDir = root + QStringLiteral("/appdata");
        env.appName = QStringLiteral("Tavrin");
        for (const QString& d : {env.programDir, env.homeDir, env.appDataDir})
            QDir().mkpath(d);
        return std::make_unique<CConfiguration>(env);
    }();
    return *config;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzsupport::scratch() + QStringLiteral("/input.cacfg");
    // The path is the same for each input, so after a failed write the load could read an earlier
    // input's bytes.
    if (!fuzzsupport::writeFile(path, reinterpret_cast<const char*>(data), size))
        return 0;
    CConfiguration& config = configuration();
    config.setDefaultConfig();
    config.loadConfig(path);
    return 0;
}
