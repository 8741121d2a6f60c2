// The application-wide style sheet.
#pragma once

#include <QString>

class QApplication;

// Reads the style sheet at `relativePath` below the program folder and applies it to
// `app`; false (and a log record) when the file cannot be opened.
bool setStyleSheet(QApplication& app, const QString& relativePath);
