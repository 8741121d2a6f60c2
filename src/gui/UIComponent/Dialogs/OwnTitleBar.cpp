#include "UIComponent/Dialogs/OwnTitleBar.h"

#include "UIComponent/Dialogs/CommonTitleBar.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMoveEvent>
#include <QPointer>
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

// How long after a dialog is shown a move reported by the window system is taken for
// the stale notice described below, and how often it is undone at most.
constexpr qint64 kSettleMs = 1000;
constexpr int kMostUndone = 2;

// Where a frameless dialog was put and when it was shown; one per dialog.
class Settling : public QObject {
public:
    explicit Settling(QWidget* dialog) : QObject(dialog) { setObjectName(QStringLiteral("tavrinSettling")); }
    static Settling* of(QWidget* dialog)
    {
        return dynamic_cast<Settling*>(
            dialog->findChild<QObject*>(QStringLiteral("tavrinSettling"), Qt::FindDirectChildrenOnly));
    }
    QPoint placed;
    QElapsedTimer shown;
    int undone = 0;
};

// Frameless dialogs stay where they were put while a window manager maps them. Under a
// reparenting window manager (openbox) Qt can take the notice of the reparenting for a
// move to the screen's top-left corner: the window stays where it was put, but Qt
// believes it at (0, 0), so the next resize moves it there for real and boxes opened
// over it are centred on the corner. A move the window system reports in the first
// moment after the show, to where nothing in the program put the dialog, is undone.
// The program's own moves (placing, the title bar's drags) count as where it was put.
class DialogsStayPut : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Move) || !watched->isWidgetType())
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow() || !dialog->windowFlags().testFlag(Qt::FramelessWindowHint))
            return false;
        Settling* s = Settling::of(dialog);
        if (type == QEvent::Show) {
            if (event->spontaneous())
                return false;
            if (!s)
                s = new Settling(dialog);
            s->placed = dialog->pos();
            s->shown.start();
            s->undone = 0;
            return false;
        }
        if (!s || !dialog->isVisible())
            return false;
        const QPoint at = static_cast<QMoveEvent*>(event)->pos();
        if (!event->spontaneous()) {
            s->placed = at;
            return false;
        }
        if (at == s->placed || !s->shown.isValid() || s->shown.elapsed() > kSettleMs || s->undone >= kMostUndone)
            return false;
        ++s->undone;
        const QPointer<QDialog> guard(dialog);
        const QPoint back = s->placed;
        // Once the notice is through: the window is told where it is, which it already is.
        QMetaObject::invokeMethod(
            dialog,
            [guard, back] {
                if (guard && guard->isVisible() && guard->pos() != back)
                    guard->move(back);
            },
            Qt::QueuedConnection);
        return false;
    }
};

void installDialogsStayPut()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(new DialogsStayPut(app));
}

} // namespace

// Every application of the program: from its start on, its frameless dialogs stay put.
Q_COREAPP_STARTUP_FUNCTION(installDialogsStayPut)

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
