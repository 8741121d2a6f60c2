/*
 * Collects what a start finds wrong with the installation and turns it into log lines and
 * translated messages. The folder check runs early and its result is passed in later; checkInstall
 * appends the simulator's load failure and words all faults together. Until then a fault carries
 * its untranslated text and its place separately, so translation happens only at the end.
 */
#include "LogicProcessor/Core/InstallCheck.h"

#include "Ostrakam/Simulator.h"
#include "Pellor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tavrin {

namespace {

QString nativePath(const QString& path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

} // namespace

QList<SInstallFault> programFolderFaults(const QString& programFolder)
{
    const QString conf = nativePath(programFolder + QStringLiteral("/Conf"));
    const QFileInfo info(conf);
    if (!info.exists())
        return {{QT_TRANSLATE_NOOP("InstallCheck", "The folder %1 (settings and page descriptions) is missing."), conf}};
    // Listing a folder needs read permission and entering it needs execute permission, so lacking
    // either counts as unreadable.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return {{QT_TRANSLATE_NOOP("InstallCheck", "The folder %1 (settings and page descriptions) cannot be read."), conf}};
    return {};
}

QList<SInstallFault> cameraFaults(const QString& descriptionFolder, const QString& cameraLoadError)
{
    if (cameraLoadError.isEmpty())
        return {};
    return {{QT_TRANSLATE_NOOP("InstallCheck",
                               "Camera descriptions in %1 could not be loaded: simulated readers are missing from the device list."),
             nativePath(descriptionFolder)}};
}

SInstallFaults checkInstall(const QList<SInstallFault>& early)
{
    auto& simulator = Corvan::GenICam::Sim::CSimulator::instance();
    const QString error = QString::fromStdString(simulator.loadError());
    const QList<SInstallFault> faults = early + cameraFaults(QString::fromStdString(simulator.descriptionFolder()), error);
    SInstallFaults result;
    for (const SInstallFault& fault : faults) {
        // The log gets the untranslated text, the result the translated one.
        LOG_ERROR("incomplete installation: %s",
                  QString::fromLatin1(fault.text).arg(fault.place).toLocal8Bit().constData());
        result.problems << QCoreApplication::translate("InstallCheck", fault.text).arg(fault.place);
    }
    // With early faults alone the simulator's reason is empty, and so is the detail.
    if (!faults.isEmpty())
        result.detail = error;
    return result;
}

} // namespace tavrin
