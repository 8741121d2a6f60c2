/*
 * Stacks a title bar over one replaceable content page in a frameless dialog. Both constructors go
 * through init(), which makes the layout and the bar that the setters rely on. A page's close
 * signal ends the dialog with its result code, and a left press on the border of a resizable
 * dialog hands the resize to the window system.
 */
#include "UIComponent/Dialogs/FrameDialog.h"

#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UIComponent/Dialogs/ContentWidget.h"
#include "UIComponent/Dialogs/FramelessGeometry.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

CFrameDialog::CFrameDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) { init(); }

CFrameDialog::CFrameDialog(const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // The bar's constructor gives the dialog a placeholder title, so the real one must follow
    // init().
    init();
    setTitle(title);
}

CFrameDialog::~CFrameDialog()
{
    // The bar is a child that Qt would delete anyway; deleting it here also takes it off the child
    // list, so it is not deleted twice.
    delete m_titleBar;
    m_titleBar = nullptr;
}

void CFrameDialog::init()
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_titleBar = new CommonTitleBar(this);
    // Ignoring the bar's width hint keeps a long title from widening the dialog.
    m_titleBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_layout->addWidget(m_titleBar, 0);
    setAutoFillBackground(true);
    setMouseTracking(true);
    setResizable(false);
    m_titleBar->setCloseButtonVisible(true);
}

void CFrameDialog::setResizable(bool resizable)
{
    m_resizable = resizable;
    m_titleBar->setMaximizeEnabled(resizable);
    m_titleBar->setMinButtonVisible(resizable);
    m_titleBar->setMaxButtonVisible(resizable);
}

void CFrameDialog::setTitle(const QString& title)
{
    m_titleBar->setTitle(title);
    // The bar skips the window title when the text is empty; this call sets it in that case too.
    setWindowTitle(title);
}

void CFrameDialog::setContentWidget(QWidget* widget)
{
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
        // Deferred deletion lets a page that is still running one of its own handlers finish
        // first.
        m_content->deleteLater();
    }
    m_content = nullptr;
    if (!widget)
        return;
    m_content = widget;
    widget->setParent(this);
    widget->setMouseTracking(true);
    m_layout->addWidget(widget, 1);
    if (auto* page = qobject_cast<CContentWidget*>(widget))
        connect(page, &CContentWidget::signalCloseDialog, this, &QDialog::done);
    // Uses the page's current size, so it should be set beforehand: a 300x200 page under a bar 30
    // high gives 300x230.
    resize(widget->width(), m_titleBar->height() + widget->height());
}

// The window-system hit test exists only on Windows; the answer is the same pure
// function that the border resize below uses.
bool CFrameDialog::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    if (!message)
        return false;
    return QDialog::nativeEvent(eventType, message, result);
}

void CFrameDialog::mousePressEvent(QMouseEvent* event)
{
    if (m_resizable && event->button() == Qt::LeftButton && windowHandle()) {
        Qt::Edges edges;
        switch (tavrin::frameHitTest(event->pos().x(), event->pos().y(), width(), height())) {
        case tavrin::HitLeft: edges = Qt::LeftEdge; break;
        case tavrin::HitRight: edges = Qt::RightEdge; break;
        case tavrin::HitTop: edges = Qt::TopEdge; break;
        case tavrin::HitBottom: edges = Qt::BottomEdge; break;
        case tavrin::HitTopLeft: edges = Qt::TopEdge | Qt::LeftEdge; break;
        case tavrin::HitTopRight: edges = Qt::TopEdge | Qt::RightEdge; break;
        case tavrin::HitBottomLeft: edges = Qt::BottomEdge | Qt::LeftEdge; break;
        case tavrin::HitBottomRight: edges = Qt::BottomEdge | Qt::RightEdge; break;
        default: break;
        }
        // A press off the border leaves edges empty; that, or a platform that refuses the resize,
        // falls through to the normal handling.
        if (edges && windowHandle()->startSystemResize(edges)) {
            event->accept();
            return;
        }
    }
    QDialog::mousePressEvent(event);
}
