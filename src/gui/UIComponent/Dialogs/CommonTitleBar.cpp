/*
 * Builds a title bar of labels and buttons that drags, minimises, maximises, restores and closes
 * the window named by targetWindow(). The two concrete bars differ in that target, in margins and
 * logo, and in whether they minimise while maximising is off. Hover moves store the border region
 * and a left press stores the grab offset; later moves drag the window only if the region was
 * Inside, and otherwise pass on to the parent. Maximising is a flag plus a saved geometry kept
 * here, not Qt's window state.
 */
#include "UIComponent/Dialogs/CommonTitleBar.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

// Runs before the derived part exists, so the pure virtual targetWindow() must not be called from
// here; the click handlers call it later.
CTitleBarBase::CTitleBarBase(QWidget* parent, bool withLogo, int borderBand) : QWidget(parent), m_band(borderBand)
{
    setAttribute(Qt::WA_StyledBackground, true);
    m_outerLayout = new QHBoxLayout(this);
    m_inner = new QWidget(this);
    m_inner->setAttribute(Qt::WA_StyledBackground, true);
    m_outerLayout->addWidget(m_inner);
    m_innerLayout = new QHBoxLayout(m_inner);
    m_innerLayout->setSpacing(0);
    m_innerLayout->setContentsMargins(0, 0, 0, 0);

    if (withLogo) {
        m_logo = new QLabel(m_inner);
        m_logo->setObjectName(QStringLiteral("lbLogo"));
        m_innerLayout->addWidget(m_logo);
    }
    m_title = new QLabel(QStringLiteral("Window Title"), m_inner);
    m_title->setObjectName(QStringLiteral("lbTitle"));
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_innerLayout->addWidget(m_title, 1);

    auto makeButton = [this](const char* name) {
        auto* b = new QToolButton(m_inner);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMouseTracking(true);
        m_innerLayout->addWidget(b, 0, Qt::AlignVCenter);
        return b;
    };
    m_btnMin = makeButton("btnMin");
    m_btnMax = makeButton("btnMax");
    m_btnClose = makeButton("btnClose");
    m_btnMin->setToolTip(tr("Minimize"));
    m_btnMax->setToolTip(tr("Maximize"));
    m_btnClose->setToolTip(tr("Close"));

    // Children cover the bar, and a child without tracking gets no hover moves to pass up, so they
    // need it too for m_region to stay current.
    setMouseTracking(true);
    m_inner->setMouseTracking(true);
    m_title->setMouseTracking(true);
    if (m_logo)
        m_logo->setMouseTracking(true);

    connect(m_btnMin, &QToolButton::clicked, this, &CTitleBarBase::showSmall);
    connect(m_btnMax, &QToolButton::clicked, this, &CTitleBarBase::showMaxRestore);
    connect(m_btnClose, &QToolButton::clicked, this, [this] {
        if (QWidget* w = targetWindow())
            w->close();
    });
    updateMaxButton();
}

// The window's own title follows the bar's (task bars and window lists show it).
void CTitleBarBase::setTitle(const QString& title)
{
    m_title->setText(title);
    // An empty title clears the label but keeps the window's title. A CCommonTitleBar without a
    // parent is its own window() and is skipped.
    if (QWidget* w = targetWindow(); w && w != this && !title.isEmpty())
        w->setWindowTitle(title);
}

void CTitleBarBase::setTitleCentered(const QString& title)
{
    // The alignment stays, so later setTitle() calls are centred too.
    m_title->setAlignment(Qt::AlignCenter);
    setTitle(title);
}

void CTitleBarBase::setMinButtonVisible(bool visible) { m_btnMin->setVisible(visible); }
void CTitleBarBase::setMaxButtonVisible(bool visible) { m_btnMax->setVisible(visible); }
void CTitleBarBase::setCloseButtonVisible(bool visible) { m_btnClose->setVisible(visible); }
void CTitleBarBase::setMaximizeEnabled(bool enabled) { m_maximizeEnabled = enabled; }

void CTitleBarBase::showSmall()
{
    if (!m_maximizeEnabled && !minimizeWithoutMaximize())
        return;
    if (QWidget* w = targetWindow())
        w->showMinimized();
}

void CTitleBarBase::showMaxRestore()
{
    if (!m_maximizeEnabled)
        return;
    QWidget* w = targetWindow();
    if (!w)
        return;
    if (!m_maximized) {
        // Must be saved before the resize, as the restore branch goes back to it. geometry() and
        // setGeometry() both leave out the window frame, so they match.
        m_savedGeometry = w->geometry();
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen)
            w->setGeometry(screen->availableGeometry());
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_maximized = true;
    } else {
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        w->setGeometry(m_savedGeometry);
        m_maximized = false;
    }
    updateMaxButton();
}

void CTitleBarBase::updateMaxButton()
{
    // The style sheet draws the button by object name and this property.
    m_btnMax->setIcon(QIcon(m_maximized ? m_restorePixmap : m_maxPixmap));
    m_btnMax->setProperty("maximized", m_maximized);
    m_btnMax->setToolTip(m_maximized ? tr("Restore") : tr("Maximize"));
    // A changed dynamic property does not by itself re-evaluate the style sheet's selectors;
    // unpolish and polish do.
    m_btnMax->style()->unpolish(m_btnMax);
    m_btnMax->style()->polish(m_btnMax);
}

void CTitleBarBase::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        QWidget* w = targetWindow();
        // Offset of the press from the corner of the window that moves.
        m_pressPos = w ? event->globalPos() - w->frameGeometry().topLeft() : event->pos();
    }
    QWidget::mousePressEvent(event);
}

void CTitleBarBase::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        m_region = tavrin::hoverRegion(QRect(mapToGlobal(QPoint(0, 0)), size()), event->globalPos(), m_band);
        QWidget::mouseMoveEvent(event);
        return;
    }
    // m_region is the one from the last hover move, since it is not updated while pressed.
    // Returning without the base call keeps a drag inside the bar from reaching the parent.
    if (m_region == tavrin::HoverRegion::Inside) {
        QWidget* w = targetWindow();
        if (w && !m_maximized) {
            // With the window at (100, 100) and a press at (150, 110) the offset is (50, 10); a
            // mouse at (200, 130) then puts the window at (150, 120).
            w->move(event->globalPos() - m_pressPos);
            event->accept();
        }
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CTitleBarBase::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

void CTitleBarBase::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (!m_maximizeEnabled)
        return;
    showMaxRestore();
    // Qt's default handler calls mousePressEvent(), so the grab offset is taken after the geometry
    // change and fits the window's new place.
    QWidget::mouseDoubleClickEvent(event);
}

// Leaves a placeholder as the window's title, so a real title has to be set after the bar is made.
CCommonTitleBar::CCommonTitleBar(QWidget* parent) : CTitleBarBase(parent, false, 5)
{
    m_outerLayout->setContentsMargins(1, 1, 1, 1);
    m_inner->setObjectName(QStringLiteral("widGlobol"));
    if (QWidget* w = window(); w && w != this)
        w->setWindowTitle(QStringLiteral("Window Title"));
}

// Climbs to the top-level window, so the bar may sit at any depth in a form.
QWidget* CCommonTitleBar::targetWindow() const { return window(); }

CommonTitleBar::CommonTitleBar(QWidget* parent) : CTitleBarBase(parent, true, 2)
{
    m_outerLayout->setContentsMargins(0, 0, 0, 0);
    m_innerLayout->addSpacing(5);
    if (parent)
        parent->setWindowTitle(QStringLiteral("Window Title"));
}

// Takes the direct parent, so the bar has to be an immediate child of the window it controls; null
// without a parent, which the callers check.
QWidget* CommonTitleBar::targetWindow() const { return parentWidget(); }
