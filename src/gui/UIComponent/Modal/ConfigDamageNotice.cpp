/*
 * Turns a pending damage notice of the configuration into one warning box, with the path of the
 * kept copy in the detail text.
 */
#include "UIComponent/Modal/ConfigDamageNotice.h"

#include "LogicProcessor/Core/Preferences.h"
#include "UIComponent/Modal/CommonMessageBox.h"

#include <QCoreApplication>
#include <QDir>

bool showConfigDamageNotice(CConfiguration& config, QWidget* parent)
{
    // An empty path means that nothing is pending: no box opens and the caller gets false.
    const QString copy = config.takeDamagedNotice();
    if (copy.isEmpty())
        return false;
    const QString text = QCoreApplication::translate(
        "ConfigDamageNotice", "The settings file was damaged and has been set aside. The interface lock stays on.");
    const QString detail =
        QCoreApplication::translate("ConfigDamageNotice", "Damaged file kept as:\n%1").arg(QDir::toNativeSeparators(copy));
    showMessageBox(text, parent, tavrin::MsgOk, tavrin::MsgWarning, detail);
    return true;
}
