/*
 * Joins the faults of an incomplete install into one critical message box and reports whether
 * there was anything to show.
 */
#include "UIComponent/Modal/InstallNotice.h"

#include "LogicProcessor/Core/InstallCheck.h"
#include "UIComponent/Modal/CommonMessageBox.h"

#include <QCoreApplication>

bool showInstallNotice(const tavrin::SInstallFaults& faults, QWidget* parent)
{
    if (faults.problems.isEmpty())
        return false;
    const QString text = QCoreApplication::translate(
        "InstallNotice", "The program is not installed completely; install it again, or copy the whole program folder.");
    // Escaping covers the joined text as a whole. Two problems give four lines: sentence, blank
    // line, problem, problem.
    showMessageBox(tavrin::escapeMessageText(text + QStringLiteral("\n\n") + faults.problems.join(QLatin1Char('\n'))), parent,
                   tavrin::MsgOk, tavrin::MsgCritical, faults.detail);
    return true;
}
