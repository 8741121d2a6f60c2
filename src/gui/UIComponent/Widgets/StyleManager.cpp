#include "UIComponent/Widgets/StyleManager.h"

#include "Pellor.h"
#include "SafeWrite.h"

#include <QApplication>
#include <QFileInfo>

bool setStyleSheet(QApplication& app, const QString& relativePath)
{
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + relativePath;
    // Every widget is matched against every rule: a huge sheet would keep the
    // program from starting, so it is refused and the default look used.
    QByteArray bytes;
    QString error;
    if (!tavrin::readFileBounded(path, kMaxStyleSheetBytes, bytes, &error)) {
        if (QFileInfo(path).size() > kMaxStyleSheetBytes)
            LOG_AT(PELLOR_LEVEL_ERROR, "style sheet not applied: %s", error.toLocal8Bit().constData());
        else
            LOG_AT(PELLOR_LEVEL_ERROR, "open file error. path: [%s]", relativePath.toLocal8Bit().constData());
        return false;
    }
    app.setStyleSheet(QString::fromUtf8(bytes));
    return true;
}
