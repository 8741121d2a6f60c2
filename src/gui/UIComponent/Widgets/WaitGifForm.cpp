/*
 * Builds a small form with an animation above a line of text, both centred. The forms share one
 * QMovie, and a count of live forms decides when it runs: the constructor takes a share through
 * acquireMovie() and the destructor gives it back through releaseMovie(). Both must stay paired,
 * or the movie would run with no form left or stop under one still shown.
 */
#include "UIComponent/Widgets/WaitGifForm.h"

#include "UIComponent/Modal/WaitDialog.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// One animation for every wait form shown (16 panes opening at once decode and tick
// once, not 16 times): made on first use with its frames kept, running while in use.
QPointer<QMovie> g_sharedMovie;
// Number of forms holding the movie. Like the pointer above it has no lock, so forms are created
// and destroyed on the GUI thread, as Qt demands of widgets.
int g_movieUsers = 0;

QMovie* acquireMovie()
{
    // The application owns the movie, and the QPointer turns null once it is deleted.
    if (!g_sharedMovie) {
        g_sharedMovie = new QMovie(tavrin::busyAnimationPath(), QByteArray(), QCoreApplication::instance());
        g_sharedMovie->setCacheMode(QMovie::CacheAll);
    }
    // Tested before the increment: with 16 forms the count goes 0 to 16 and start() runs for the
    // first one alone.
    if (g_movieUsers++ == 0)
        g_sharedMovie->start();
    return g_sharedMovie;
}

void releaseMovie()
{
    // The last form to go stops the movie but keeps it for the next one; the pointer is checked
    // because the application may have deleted the movie before the form.
    if (--g_movieUsers == 0 && g_sharedMovie)
        g_sharedMovie->stop();
}

} // namespace

CWaitGifForm::CWaitGifForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CWaitGifForm"));
    resize(341, 107);
    setMouseTracking(true);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);

    auto* v = new QVBoxLayout(frame);
    // This spacer and its twin at the end take up spare height equally, which keeps the animation
    // and text in the middle.
    v->addItem(new QSpacerItem(20, 18, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* row1 = new QHBoxLayout();
    row1->setObjectName(QStringLiteral("horizontalLayout"));
    row1->setSpacing(6);
    m_label = new QLabel(frame);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setFixedSize(100, 60);
    m_label->setAlignment(Qt::AlignCenter);
    row1->addWidget(m_label, 0, Qt::AlignHCenter);
    v->addLayout(row1);
    auto* row2 = new QHBoxLayout();
    row2->setObjectName(QStringLiteral("horizontalLayout_2"));
    row2->setSpacing(6);
    m_labelText = new QLabel(frame);
    m_labelText->setObjectName(QStringLiteral("labelText"));
    m_labelText->setAlignment(Qt::AlignCenter);
    // A narrow pane wraps the text rather than cut it.
    m_labelText->setWordWrap(true);
    row2->addWidget(m_labelText);
    v->addLayout(row2);
    v->addItem(new QSpacerItem(20, 18, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_movie = acquireMovie();
    m_label->setMovie(m_movie);
}

CWaitGifForm::~CWaitGifForm()
{
    // Unhooks the label before the share is given back, as the movie may go on running for other
    // forms.
    m_label->setMovie(nullptr);
    releaseMovie();
}

void CWaitGifForm::setWaitType(int type)
{
    switch (type) {
    case 0: m_labelText->setText(tr("Connecting the device, please wait...")); break;
    case 1: m_labelText->setText(tr("Disconnecting the device, please wait...")); break;
    case 2: m_labelText->setText(tr("Loading properties...")); break;
    default: break;
    }
}

QString CWaitGifForm::text() const { return m_labelText->text(); }
