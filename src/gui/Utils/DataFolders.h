// Where the files the program writes while it runs go (settings edited in the
// program, favourites, history records, LED package caches, traces).
//
// The program folder when its user may write there: the files lie beside the
// program as shipped. Otherwise (a copy installed by root) the user's data folder,
// below which each file keeps its name relative to the program folder
// ("Conf/language.ini", "log/<reader>_<time>_record.csv", "Picture/<ip>/light.json").
// Decided once at start. Until then (and in tests that never decide) a path is the
// name itself, relative to the current folder.
#pragma once

#include <QString>

namespace tavrin {

// Decides once: the program folder when it and its "Conf" can take files, else
// `userFolder`. True when the user's folder is used.
bool decideDataFolders(const QString& programFolder, const QString& userFolder);
// Sets the folders (tests); an empty `dataFolder` undoes the decision.
void setDataFolders(const QString& programFolder, const QString& dataFolder);

// True when run-time files go to the user's folder.
bool dataInUserFolder();
// The folder run-time files go to; empty before the decision.
QString dataFolder();

// Where the run-time file `relative` is written.
QString dataFilePath(const QString& relative);
// Where it is read: the written copy when there is one, else the program folder's
// shipped copy.
QString dataFileToRead(const QString& relative);
// The written copy of a file edited in place (key by key), made from the shipped
// copy when missing so that the keys not edited keep their shipped values.
QString seededDataFilePath(const QString& relative);

// The same below explicit folders: the data folder's copy of `relative`, made from
// the program folder's copy when missing; the program folder's copy when `dataDir`
// is empty or the same folder.
QString seedDataFile(const QString& programDir, const QString& dataDir, const QString& relative);

// Where a file or folder chooser opens: `wanted` when it is a folder; else the program
// folder (the current one) when run-time files go there, and the user's home when the
// program folder is not the user's to write.
QString chooserStartFolder(const QString& wanted);

// Whether files can be made in `folder` (it exists and is writable, or it can be made).
bool canWriteIn(const QString& folder);

} // namespace tavrin
