// A framed row of tool buttons and separator lines: the form of the control bar
// and of its more-functions panel.
#pragma once

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

class ButtonStrip {
public:
    // Fills `owner` with the frame `frameName` holding a row (spacing 10, left margin 10).
    ButtonStrip(QWidget* owner, const char* frameName)
    {
        auto* outer = new QVBoxLayout(owner);
        outer->setSpacing(0);
        outer->setContentsMargins(0, 0, 0, 0);
        frame = new QFrame(owner);
        frame->setObjectName(QLatin1String(frameName));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        outer->addWidget(frame);
        row = new QHBoxLayout(frame);
        row->setObjectName(QStringLiteral("horizontalLayout"));
        row->setSpacing(10);
        row->setContentsMargins(10, 0, 0, 0);
    }
    QToolButton* button(const char* name, bool checkable = false)
    {
        auto* b = new QToolButton(frame);
        b->setObjectName(QLatin1String(name));
        b->setCheckable(checkable);
        row->addWidget(b);
        return b;
    }
    QFrame* line(const char* name)
    {
        auto* l = new QFrame(frame);
        l->setObjectName(QLatin1String(name));
        l->setFrameShape(QFrame::VLine);
        l->setFrameShadow(QFrame::Sunken);
        l->setLineWidth(1);
        row->addWidget(l);
        return l;
    }

    QFrame* frame = nullptr;
    QHBoxLayout* row = nullptr;
};
