// What a start finds missing of the program folder's run-time tree (a broken install).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tavrin {

// One fault: its text (context "InstallCheck", untranslated) and the place it names (%1).
struct SInstallFault {
    const char* text = nullptr;
    QString place;
};

// The folder "Conf" of `programFolder` missing or unreadable. Taken before the
// configuration starts: in a writable program folder it creates "Conf" with its files.
QList<SInstallFault> programFolderFaults(const QString& programFolder);

// The camera descriptions in `descriptionFolder` that the simulated readers could not
// load (`cameraLoadError`, the camera layer's reason; empty when they loaded).
QList<SInstallFault> cameraFaults(const QString& descriptionFolder, const QString& cameraLoadError);

struct SInstallFaults {
    // One line per fault in the interface's language, naming what is missing or
    // unreadable and where; empty when the install is whole.
    QStringList problems;
    // The camera layer's own reason (naming the file), as it gives it.
    QString detail;
};

// `early` (programFolderFaults at start) and the camera layer's own load result (waiting
// for a load under way), each fault logged once, in the interface's language.
SInstallFaults checkInstall(const QList<SInstallFault>& early);

} // namespace tavrin
