#include "UIComponent/Widgets/StyleManager.h"

#include "Pellor.h"

#include <QApplication>
#include <QFile>

bool setStyleSheet(QApplication& app, const QString& relativePath)
{
    QFile file(QCoreApplication::applicationDirPath() + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_AT(PELLOR_LEVEL_ERROR, "open file error. path: [%s]", relativePath.toLocal8Bit().constData());
        return false;
    }
    app.setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}
