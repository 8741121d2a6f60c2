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
#include <QTimer>
#include <QVariant>
#include <QWindow>

#ifdef TAVRIN_HAVE_XCB
#include <qpa/qplatformnativeinterface.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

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

// Where the X server shows the window's own area; false where the program does not run
// on an X server or the server does not answer. `viewable`: the window is mapped with all
// its ancestors (a window manager has finished taking it in).
bool windowSystemPlace(QWidget* window, QPoint* place, bool* viewable = nullptr)
{
#ifdef TAVRIN_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->windowHandle())
        return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* connection = native ? static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection")) : nullptr;
    if (!connection)
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry)
        return false;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
    if (!at)
        return false;
    const qreal ratio = window->devicePixelRatioF() > 0 ? window->devicePixelRatioF() : 1.0;
    *place = QPoint(qRound(at->dst_x / ratio), qRound(at->dst_y / ratio));
    std::free(at);
    if (viewable) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
        *viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
    }
    return true;
#else
    Q_UNUSED(window);
    Q_UNUSED(place);
    Q_UNUSED(viewable);
    return false;
#endif
}

// A window manager's stale notice can leave Qt believing a window at the screen's corner
// while it stands elsewhere; what opens over it would be placed there. Before a dialog is
// placed over its owner, Qt is told where the X server shows the owner, unless the server
// shows it at the corner itself (a window manager still taking the window in).
void knowWhereItStands(QWidget* owner)
{
    QPoint shown;
    if (!owner->isWindow() || !windowSystemPlace(owner, &shown) || shown == QPoint(0, 0))
        return;
    const QPoint frame = shown - (owner->geometry().topLeft() - owner->pos());
    if (owner->pos() != frame)
        owner->move(frame);
}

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
        knowWhereItStands(owner);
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
// When a move reported in that time is checked against the X server again.
constexpr int kRecheckMs[] = {50, 200, 600};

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
// over it are centred on the corner. Only that is mended: once a move the window system
// reported is through, Qt is told where the X server shows the window when the two
// differ. A move the X server shows on a window in view (the user's, a maximise, full
// screen) stands; a maximised, full-screen or minimised dialog is left to the window
// manager. While the window manager is still taking the window in (not yet in view), or
// without an X server to ask, a move to where nothing in the program put the dialog is
// undone: to the screen's corner however late it comes, elsewhere in the first moment
// after the show. The program's own moves (placing, the title bar's drags) count as
// where it was put.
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
        if (managedState(dialog) || s->undone >= kMostUndone)
            return false;
        QPoint shown;
        bool viewable = false;
        if (windowSystemPlace(dialog, &shown, &viewable) && viewable) {
            if (shown != dialog->geometry().topLeft())
                mendLater(dialog, s, 0);
            else
                s->placed = dialog->pos();
            // While the window manager settles the window it can still move it without a
            // notice Qt takes in: asked again a little later.
            if (s->shown.isValid() && s->shown.elapsed() < kSettleMs)
                for (const int ms : kRecheckMs)
                    mendLater(dialog, s, ms);
            return false;
        }
        if (at == s->placed || !s->shown.isValid())
            return false;
        const QScreen* screen = dialog->screen();
        const bool corner = at == QPoint(0, 0) || (screen && at == screen->geometry().topLeft());
        if (!corner && s->shown.elapsed() > kSettleMs)
            return false;
        mendLater(dialog, s, 0);
        return false;
    }

private:
    static bool managedState(const QWidget* dialog)
    {
        return dialog->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
    }

    // Once the notice is through (and `ms` later): Qt is told where the window is (where
    // the X server shows it in view, else where it was put), which it already is.
    static void mendLater(QDialog* dialog, Settling* s, int ms)
    {
        const QPointer<QDialog> guard(dialog);
        const QPoint put = s->placed;
        QTimer::singleShot(
            ms, dialog,
            [guard, put] {
                Settling* settling = guard ? Settling::of(guard) : nullptr;
                if (!settling || !guard->isVisible() || managedState(guard) || settling->undone >= kMostUndone)
                    return;
                QPoint shown;
                bool viewable = false;
                QPoint to = put;
                if (windowSystemPlace(guard, &shown, &viewable) && viewable) {
                    if (shown == guard->geometry().topLeft())
                        return; // what Qt believes is true by now
                    to = shown - (guard->geometry().topLeft() - guard->pos());
                }
                if (guard->pos() != to) {
                    ++settling->undone;
                    guard->move(to);
                }
            });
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
