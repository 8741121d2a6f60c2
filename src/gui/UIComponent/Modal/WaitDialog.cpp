/*
 * Builds the wait dialog in code and runs it centred over its parent. showWithText places the
 * window, starts the animation and blocks in tavrin::execModal until the dialog ends. Hiding stops
 * the animation, and the mouse handlers let the user drag the window, which has no system frame.
 */
#include "UIComponent/Modal/WaitDialog.h"

#include "UIComponent/Modal/ModalSeam.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace tavrin {
// Centres first, then pulls back from the right and bottom edges. A 452x252 dialog over an 800x600
// parent at (1500, 200) starts at x = 1500 + 174 = 1674; on a 1920x1080 area right() is 1919, so x
// becomes 1467, while y = 374 fits.
QPoint waitDialogPosition(const QRect& available, const QRect& parent, const QSize& size)
{
    int x = parent.left() + (parent.width() - size.width()) / 2;
    int y = parent.top() + (parent.height() - size.height()) / 2;
    if (x + size.width() > available.right())
        x = available.right() - size.width();
    if (y + size.height() > available.bottom())
        y = available.bottom() - size.height();
    // Applied last, so a dialog larger than the area keeps its top left corner in view. An empty
    // area, used when there is no screen, ends at (0, 0).
    return QPoint(qMax(x, 0), qMax(y, 0));
}

QString busyAnimationPath()
{
    // Built from the program's folder, so the current directory does not matter.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Skins/Default/LumoIco/Icon_Common_Processing.gif");
}
} // namespace tavrin

// Holds plain pointers that are unset until setupUi has run. The widgets belong to the dialog
// through their Qt parents, so deleting the Form frees none of them.
struct CWaitDialog::Form {
    QFrame* frame_wait;
    QFrame* frameTitle;
    QLabel* lbTitle;
    QLabel* labTitleBar;
    QLabel* waitLabel;
    QLabel* textLabel;

    void setupUi(QDialog* d)
    {
        d->setObjectName(QStringLiteral("CWaitDialog"));
        d->setWindowTitle(QCoreApplication::applicationName());
        auto* outer = new QVBoxLayout(d);
        outer->setSpacing(0);
        outer->setContentsMargins(0, 0, 0, 0);
        frame_wait = new QFrame(d);
        frame_wait->setObjectName(QStringLiteral("frame_wait"));
        frame_wait->setFrameShape(QFrame::StyledPanel);
        frame_wait->setFrameShadow(QFrame::Raised);
        outer->addWidget(frame_wait);

        auto* v = new QVBoxLayout(frame_wait);
        v->setSpacing(0);
        v->setContentsMargins(0, 0, 0, 0);
        frameTitle = new QFrame(frame_wait);
        frameTitle->setObjectName(QStringLiteral("frameTitle"));
        frameTitle->setFrameShape(QFrame::StyledPanel);
        frameTitle->setFrameShadow(QFrame::Raised);
        auto* titleRow = new QHBoxLayout(frameTitle);
        titleRow->setSpacing(0);
        titleRow->setContentsMargins(10, 0, 0, 0);
        lbTitle = new QLabel(frameTitle);
        lbTitle->setObjectName(QStringLiteral("lbTitle"));
        lbTitle->setFixedHeight(26);
        labTitleBar = new QLabel(frameTitle);
        labTitleBar->setObjectName(QStringLiteral("labTitleBar"));
        labTitleBar->setFixedHeight(26);
        titleRow->addWidget(lbTitle);
        titleRow->addWidget(labTitleBar, 1);
        v->addWidget(frameTitle);

        v->addItem(new QSpacerItem(20, 50, QSizePolicy::Minimum, QSizePolicy::Fixed));
        auto* pictureRow = new QHBoxLayout();
        pictureRow->setSpacing(0);
        // Equal expanding spacers on both sides keep the fixed 100 pixel label in the middle.
        pictureRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        waitLabel = new QLabel(frame_wait);
        waitLabel->setObjectName(QStringLiteral("waitLabel"));
        waitLabel->setFixedSize(100, 60);
        waitLabel->setAlignment(Qt::AlignCenter);
        pictureRow->addWidget(waitLabel);
        pictureRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        v->addLayout(pictureRow);
        v->addItem(new QSpacerItem(20, 24, QSizePolicy::Minimum, QSizePolicy::Fixed));
        textLabel = new QLabel(QStringLiteral("TextLabel"), frame_wait);
        textLabel->setObjectName(QStringLiteral("textLabel"));
        textLabel->setAlignment(Qt::AlignCenter);
        textLabel->setWordWrap(true);
        v->addWidget(textLabel);
        // This spacer gives way to long text. The title, gaps and picture above take 26 + 50 + 60
        // + 24 = 160 of the 252 pixels, which leaves about 92 for the wrapped text and these 73.
        v->addItem(new QSpacerItem(20, 73, QSizePolicy::Minimum, QSizePolicy::Preferred));
    }
};

CWaitDialog::CWaitDialog(QWidget* parent) : QDialog(parent), ui(new Form)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    // Fixed here, so that size() is already final when showWithText computes the position before
    // the first show.
    setFixedSize(452, 252);
    m_movie = new QMovie(tavrin::busyAnimationPath());
    ui->waitLabel->setMovie(m_movie);
    ui->lbTitle->setText(QCoreApplication::applicationName());
}

CWaitDialog::~CWaitDialog()
{
    // The label is destroyed only after this body, with the dialog's other children, so it must
    // drop the movie before the movie is deleted. The movie has no parent and is freed by hand.
    ui->waitLabel->setMovie(nullptr);
    delete m_movie;
    delete ui;
}

// An empty title blanks the label, but the window title falls back to the application name.
void CWaitDialog::setTitle(const QString& title)
{
    ui->lbTitle->setText(title);
    setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
}

int CWaitDialog::showWithText(const QString& text)
{
    if (QWidget* parent = parentWidget()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect();
        // The parent may be a widget inside a window, so its corner is mapped to screen
        // coordinates.
        const QRect parentRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
        move(tavrin::waitDialogPosition(available, parentRect, size()));
    }
    ui->textLabel->setText(text);
    m_movie->start();
    return tavrin::execModal(this);
}

// Accepting, rejecting and closing all hide the dialog, so one stop here covers them; the next
// showWithText starts the movie again.
void CWaitDialog::hideEvent(QHideEvent* event)
{
    m_movie->stop();
    QDialog::hideEvent(event);
}

void CWaitDialog::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    // The grab point inside the dialog, kept for the whole drag.
    m_pressPos = event->pos();
}

void CWaitDialog::mouseMoveEvent(QMouseEvent* event)
{
    // Keeps the grab point under the cursor: grabbed at (30, 10) with the cursor now at (500,
    // 300), the window moves to (470, 290).
    if (m_pressed)
        move(event->globalPos() - m_pressPos);
}

void CWaitDialog::mouseReleaseEvent(QMouseEvent*) { m_pressed = false; }
