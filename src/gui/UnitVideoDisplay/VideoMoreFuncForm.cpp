/*
 * Builds a fixed-height strip of small tool buttons and separators and highlights whichever child
 * lies under the pointer. The constructor creates the children hidden, so the strip stays empty
 * until a caller shows some. Each mouse move takes the "hover" property off the previous child and
 * puts it on the new one, with m_hovered remembering which child carries it.
 */
#include "UnitVideoDisplay/VideoMoreFuncForm.h"

#include "UnitVideoDisplay/ButtonStrip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Qt does not re-evaluate style sheet selectors when a dynamic property changes, so the widget is
// unpolished and polished again to make a rule on "hover" take effect.
void restyle(QWidget* w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

} // namespace

CVideoMoreFuncForm::CVideoMoreFuncForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CVideoMoreFuncForm"));
    resize(635, 44);
    setFixedHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, moves arrive only while a button is held. The frame and buttons need it
    // too, because they cover the form and pass unhandled moves up to it.
    setMouseTracking(true);
    ButtonStrip strip(this, "frame_VideoMoreFunc");
    frame_VideoMoreFunc = strip.frame;
    frame_VideoMoreFunc->setMouseTracking(true);
    QHBoxLayout* horizontalLayout = strip.row;
    auto button = [&](const char* name, bool checkable = false) {
        QToolButton* b = strip.button(name, checkable);
        b->setFixedSize(28, 28);
        b->setMouseTracking(true);
        return b;
    };
    auto vline = [&](const char* name) { return strip.line(name); };
    btnSnapShot = button("btnSnapShot");
    btnSaveImages = button("btnSaveImages", true);
    line_3 = vline("line_3");
    btnZoomIn = button("btnZoomIn");
    btnZoomOut = button("btnZoomOut");
    btnZoom100 = button("btnZoom100");
    btnZoomFit = button("btnZoomFit");
    btnGotoCenter = button("btnGotoCenter");
    // Loosens the fixed size for this button alone: the width stays 28, but the height may grow.
    btnGotoCenter->setMinimumSize(28, 28);
    btnGotoCenter->setMaximumSize(28, QWIDGETSIZE_MAX);
    line = vline("line");
    btnReverseX = button("btnReverseX", true);
    btnReverseY = button("btnReverseY", true);
    btnLockRectMove = button("btnLockRectMove");
    btnRotateL90 = button("btnRotateL90");
    btnRotateR90 = button("btnRotateR90");
    horizontalLayout->addStretch(1);
    // An explicit hide() survives showing the parent, so each child must be shown individually.
    for (QWidget* w : std::initializer_list<QWidget*>{btnSnapShot, btnSaveImages, line_3, btnZoomIn, btnZoomOut,
                                                      btnZoom100, btnZoomFit, btnGotoCenter, line, btnReverseX,
                                                      btnReverseY, btnLockRectMove, btnRotateL90, btnRotateR90})
        w->hide();
    retranslateUi();
}

void CVideoMoreFuncForm::retranslateUi() { setWindowTitle(tr("CVideoMoreFuncForm")); }

void CVideoMoreFuncForm::clearHover()
{
    if (m_hovered) {
        m_hovered->setProperty("hover", false);
        restyle(m_hovered);
    }
    m_hovered = nullptr;
}

void CVideoMoreFuncForm::mouseMoveEvent(QMouseEvent* event)
{
    clearHover();
    QWidget* child = childAt(event->pos());
    // The frame fills the background, so a hit on it means no button or separator is under the
    // pointer.
    if (child && child != frame_VideoMoreFunc) {
        child->setProperty("hover", true);
        restyle(child);
        m_hovered = child;
    }
    QWidget::mouseMoveEvent(event);
}
