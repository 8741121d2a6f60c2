// The application-wide style sheet.
#pragma once

#include <QString>

class QApplication;

// Largest style sheet applied (the shipped one is under 100 KiB).
constexpr long long kMaxStyleSheetBytes = 1 << 20;

// Reads the style sheet at `relativePath` below the program folder and applies it to
// `app`; false (and a log record) when the file cannot be opened or is larger
// than kMaxStyleSheetBytes.
bool setStyleSheet(QApplication& app, const QString& relativePath);
