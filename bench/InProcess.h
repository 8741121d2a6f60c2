// Start-up of a bench that runs the program's code in its own process: the files the
// program writes while it runs (Conf/config.ini, Conf/language.ini, histories, ...) go
// to the user's data folder, as for a program folder the user may not write, never
// beside the bench in the build. The supervisor (MachineLine.cpp) puts that folder,
// with the rest of the bench's home, below its scratch folder.
//
//   QApplication app(argc, argv);
//   benchsupport::writeInScratch();  // before anything reads the configuration
#pragma once

#include "Utils/DataFolders.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace benchsupport {

inline void writeInScratch()
{
    tavrin::setDataFolders(QCoreApplication::applicationDirPath(),
                           QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

} // namespace benchsupport
