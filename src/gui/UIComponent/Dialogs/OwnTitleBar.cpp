#include "UIComponent/Dialogs/OwnTitleBar.h"

#include "UIComponent/Dialogs/CommonTitleBar.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QVariant>

namespace {

constexpr int kBarHeight = 36;
// Height of a parent's caption row that must stay visible, and the step a dialog moves by.
constexpr int kCaptionRow = 36;
constexpr int kCascade = 40;

class TitleBarFollower : public QObject {
public:
    TitleBarFollower(QDialog* dialog, CCommonTitleBar* bar) : QObject(dialog), m_dialog(dialog), m_bar(bar) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog) {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
                m_bar->setGeometry(0, 0, m_dialog->width(), kBarHeight);
            else if (event->type() == QEvent::WindowTitleChange)
                m_bar->setTitle(m_dialog->windowTitle());
            if (event->type() == QEvent::Show)
                m_bar->raise();
        }
        return false;
    }

private:
    QDialog* m_dialog;
    CCommonTitleBar* m_bar;
};

class ParentInSight : public QObject {
public:
    explicit ParentInSight(QDialog* dialog) : QObject(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show)
            place();
        return false;
    }

private:
    // Runs before QDialog::showEvent, which centres a dialog not yet placed over its
    // parent: the same centring is worked out here, and only when it would hide the
    // parent's caption row is the dialog placed (which keeps Qt from centring it).
    void place()
    {
        QWidget* parent = m_dialog->parentWidget();
        QWidget* owner = parent ? parent->window() : nullptr;
        if (!owner || !owner->isVisible() || !m_dialog->isWindow() || m_dialog->testAttribute(Qt::WA_Moved))
            return;
        const QRect p = owner->frameGeometry();
        const QRect area = owner->screen() ? owner->screen()->availableGeometry() : QRect();
        auto keepOnScreen = [&area](QRect r) {
            if (area.isValid()) {
                r.moveLeft(qMax(area.left(), qMin(r.left(), area.right() + 1 - r.width())));
                r.moveTop(qMax(area.top(), qMin(r.top(), area.bottom() + 1 - r.height())));
            }
            return r;
        };
        QRect centred(QPoint(), m_dialog->frameGeometry().size());
        centred.moveCenter(p.center());
        centred = keepOnScreen(centred);
        const QRect caption(p.left(), p.top(), p.width(), qMin(kCaptionRow, p.height()));
        if (!centred.contains(caption))
            return;
        QRect to = centred;
        to.moveTopLeft(QPoint(p.left() + kCascade, p.top() + kCaptionRow + kCascade / 2));
        to = keepOnScreen(to);
        m_dialog->move(to.topLeft());
    }

    QDialog* m_dialog;
};

} // namespace

namespace tavrin {

CCommonTitleBar* giveOwnTitleBar(QDialog* dialog)
{
    if (!dialog)
        return nullptr;
    if (auto* existing = dialog->findChild<CCommonTitleBar*>(QStringLiteral("ownTitleBar"), Qt::FindDirectChildrenOnly))
        return existing;
    const QString title = dialog->windowTitle();
    const bool visible = dialog->isVisible();
    dialog->setWindowFlags((dialog->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setProperty("ownTitleBar", true);
    auto* bar = new CCommonTitleBar(dialog);
    bar->setObjectName(QStringLiteral("ownTitleBar"));
    bar->setFixedHeight(kBarHeight);
    bar->setMinButtonVisible(false);
    bar->setMaxButtonVisible(false);
    bar->setMaximizeEnabled(false);
    bar->setCloseButtonVisible(true);
    bar->setTitle(title);
    dialog->setWindowTitle(title); // the bar names its window "Window Title" first
    if (QLayout* layout = dialog->layout()) {
        QMargins m = layout->contentsMargins();
        m.setTop(m.top() + kBarHeight);
        layout->setContentsMargins(m);
    }
    bar->setGeometry(0, 0, dialog->width(), kBarHeight);
    dialog->installEventFilter(new TitleBarFollower(dialog, bar));
    if (visible)
        dialog->show();
    return bar;
}

void keepParentInSight(QDialog* dialog)
{
    if (!dialog || dialog->property("keepsParentInSight").toBool())
        return;
    dialog->setProperty("keepsParentInSight", true);
    dialog->installEventFilter(new ParentInSight(dialog));
}

} // namespace tavrin
