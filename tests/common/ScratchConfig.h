// A CConfiguration of its own in a scratch folder, for tests.
#pragma once

#include "LogicProcessor/Core/Preferences.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class ScratchConfig {
public:
    ScratchConfig()
    {
        for (const char* sub : {"program/Conf", "appdata", "home"})
            QDir().mkpath(path(sub));
        SConfigurationEnvironment env;
        env.programDir = path("program");
        env.appDataDir = path("appdata");
        env.homeDir = path("home");
        env.appName = QStringLiteral("Tavrin");
        config.reset(new CConfiguration(env));
    }
    // The configuration saves at destruction: it goes before the scratch folder.
    ~ScratchConfig() { config.reset(); }
    ScratchConfig(const ScratchConfig&) = delete;
    ScratchConfig& operator=(const ScratchConfig&) = delete;

    // A folder below the scratch folder.
    QString path(const QString& sub) const { return m_dir.path() + "/" + sub; }

    std::unique_ptr<CConfiguration> config;

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
