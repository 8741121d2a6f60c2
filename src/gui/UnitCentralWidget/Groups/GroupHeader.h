// The header row of a collapsible parameter group: its title, the fold hint and the
// fold arrow, under the object names the style sheet knows them by.
#pragma once

#include <QString>

class QEvent;
class QFrame;
class QHBoxLayout;
class QLabel;
class QObject;
class QWidget;

struct SGroupHeader {
    QFrame* frame = nullptr; // "groupFrame"
    QHBoxLayout* row = nullptr;
    QLabel* title = nullptr; // "label_groupName"
    QLabel* foldHint = nullptr;
    QLabel* foldIcon = nullptr;
    // The arrow's "Expand" property as the style sheet matches it: "true"/"false" or 1/0.
    bool expandAsBool = false;

    // A header below `parent` whose hint and arrow are named `hintName` and `iconName`;
    // the hint says `collapseText` (the group starts expanded).
    static SGroupHeader build(QWidget* parent, const QString& hintName, const QString& iconName,
                              const QString& collapseText, bool expandAsBool);
    // Shows the fold: the arrow turned, the hint's text, the body shown or hidden.
    void showFold(bool expanded, const QString& hintText, QWidget* body) const;
    bool isExpanded() const;
    // A press on the title, the hint or the arrow.
    bool isPress(QObject* watched, QEvent* event) const;
};
