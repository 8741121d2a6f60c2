/*
 * Builds the header row of a collapsible group and keeps its fold state. The state lives in the
 * arrow label's "Expand" property: build() sets it, showFold() rewrites it together with the hint
 * and the body, and isExpanded() reads it back. The owner passes the events of the labels to
 * isPress() and decides itself whether to fold.
 */
#include "UnitCentralWidget/Groups/GroupHeader.h"

#include "UIComponent/Dialogs/FormHelpers.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

SGroupHeader SGroupHeader::build(QWidget* parent, const QString& hintName, const QString& iconName,
                                 const QString& collapseText, bool expandAsBool)
{
    SGroupHeader h;
    h.expandAsBool = expandAsBool;
    h.frame = new QFrame(parent);
    h.frame->setObjectName(QStringLiteral("groupFrame"));
    h.frame->setFrameShape(QFrame::NoFrame);
    h.frame->setLineWidth(0);
    h.row = new QHBoxLayout(h.frame);
    h.row->setObjectName(QStringLiteral("horizontalLayout"));
    h.row->setContentsMargins(0, 0, 0, 0);
    h.row->setSpacing(0);
    h.title = new QLabel(h.frame);
    h.title->setObjectName(QStringLiteral("label_groupName"));
    h.row->addWidget(h.title, 1);
    h.foldHint = new QLabel(h.frame);
    h.foldHint->setObjectName(hintName);
    h.foldHint->setMaximumWidth(100);
    h.foldHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h.foldHint->setText(collapseText);
    h.row->addWidget(h.foldHint);
    h.foldIcon = new QLabel(h.frame);
    h.foldIcon->setObjectName(iconName);
    // bool and int variants are kept apart because a style sheet selector matches the property's
    // text: true gives "true", 1 gives "1".
    h.foldIcon->setProperty("Expand", expandAsBool ? QVariant(true) : QVariant(1));
    h.row->addWidget(h.foldIcon);
    return h;
}

void SGroupHeader::showFold(bool expanded, const QString& hintText, QWidget* body) const
{
    foldHint->setText(hintText);
    tavrin::setStyleProperty(foldIcon, "Expand", expandAsBool ? QVariant(expanded) : QVariant(expanded ? 1 : 0));
    body->setVisible(expanded);
}

bool SGroupHeader::isExpanded() const
{
    return expandAsBool ? foldIcon->property("Expand").toBool() : foldIcon->property("Expand").toInt() != 0;
}

// Any mouse button counts, but a press on the bare frame around the labels does not.
bool SGroupHeader::isPress(QObject* watched, QEvent* event) const
{
    return event && event->type() == QEvent::MouseButtonPress
           && (watched == title || watched == foldHint || watched == foldIcon);
}
