/*
 * Watches a set of buttons through an event filter and gives them all the largest size that one of
 * them needs. An event that can change a size hint, such as polishing, showing or a new font,
 * makes match() measure the whole group again. The group object belongs to the first button and is
 * deleted with it.
 */
#include "UIComponent/Widgets/SameSize.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPointer>

namespace {

class SameSizeGroup : public QObject {
public:
    SameSizeGroup(const QList<QAbstractButton*>& buttons, QObject* parent) : QObject(parent)
    {
        for (QAbstractButton* b : buttons) {
            m_buttons << b;
            b->installEventFilter(this);
        }
        // Sized when polished: measuring now would polish them before their style properties are set.
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::Show:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::LanguageChange:
            match();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void match()
    {
        // sizeHint() may polish a button, which sends a Polish event straight back to this filter;
        // the flag stops that recursion.
        if (m_matching)
            return;
        m_matching = true;
        QSize size;
        // Width and height are taken separately: hints of 80x24 and 96x22 give 96x24. The minimum
        // set by an earlier run counts as well, so the common size can grow later but does not
        // shrink.
        for (const QPointer<QAbstractButton>& b : m_buttons)
            if (b)
                size = size.expandedTo(b->sizeHint()).expandedTo(b->minimumSize());
        for (const QPointer<QAbstractButton>& b : m_buttons)
            if (b) {
                // The old maximum is lifted first, since it would hold a button back when the new
                // minimum is larger.
                b->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                b->setMinimumSize(size);
                b->setMaximumSize(size);
            }
        m_matching = false;
    }

    // A button may be deleted before the group; its pointer then turns null and match() skips it.
    QList<QPointer<QAbstractButton>> m_buttons;
    bool m_matching = false;
};

} // namespace

void tavrin::keepSameSize(const QList<QAbstractButton*>& buttons)
{
    if (buttons.size() < 2 || !buttons.first())
        return;
    new SameSizeGroup(buttons, buttons.first());
}
