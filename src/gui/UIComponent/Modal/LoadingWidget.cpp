/*
 * Builds a small frameless busy dialog whose modal loop is started and ended by posted calls. The
 * worker posts runModal before its work and finish after it, and both run on the dialog's thread
 * in that order. While exec runs, the polling loop in runTask stands still inside
 * deliverPostedEvents, so the dialog's own loop delivers finish. reject and closeEvent let a close
 * through only for finish or a quit.
 */
#include "UIComponent/Modal/LoadingWidget.h"

#include "LogicProcessor/Core/QuitSignals.h"
#include "UIComponent/Dialogs/CommonTitleBar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>

LoadingWidget::LoadingWidget(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(380, 200);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("loadingFrame"));
    frame->setFixedSize(380, 200);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_titleBar = new CCommonTitleBar(this);
    m_titleBar->setObjectName(QStringLiteral("widgetTitleBar"));
    m_titleBar->setMinimumSize(380, 36);
    m_titleBar->setMaximumSize(380, 36);
    m_titleBar->setTitle(QString());
    m_titleBar->setMinButtonVisible(false);
    m_titleBar->setMaxButtonVisible(false);
    m_titleBar->setCloseButtonVisible(false);

    m_picture = new QLabel(frame);
    m_picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_picture, 1);
    m_label = new QLabel(frame);
    m_label->setObjectName(QStringLiteral("loadingLabel"));
    layout->addWidget(m_label, 8);

    m_movie = new QMovie(QStringLiteral("./Skins/Default/LumoIco/Icon_Common_Processing.gif"), QByteArray(), this);
    m_movie->start();
    m_picture->setMovie(m_movie);
    // The title bar and the frame overlap at the top, so the bar has to be in front.
    m_titleBar->raise();
}

// The label lets go of the movie first, so the order in which the children are destroyed does not
// matter.
LoadingWidget::~LoadingWidget() { m_picture->setMovie(nullptr); }

void LoadingWidget::setTitle(const QString& title) { m_titleBar->setTitle(title); }
void LoadingWidget::setText(const QString& text) { m_label->setText(text); }
QString LoadingWidget::title() const
{
    const auto* label = m_titleBar->findChild<QLabel*>(QStringLiteral("lbTitle"));
    return label ? label->text() : QString();
}
QString LoadingWidget::text() const { return m_label->text(); }

void LoadingWidget::postShow()
{
    QMetaObject::invokeMethod(this, [this] { runModal(); }, Qt::QueuedConnection);
}

void LoadingWidget::postFinish()
{
    QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
}

void LoadingWidget::runModal()
{
    // A loop started after finish would have nothing of the work left to end it.
    if (m_finished || quitting())
        return;
    // Not through the modal seam: this loop ends by itself when the work ends,
    // and test answerers are for dialogs a user answers.
    QDialog::exec();
}

void LoadingWidget::finish()
{
    m_finished = true;
    // Marks the close as coming from here, so that closeEvent and reject let it through if done
    // leads to them.
    m_finishing = true;
    if (isVisible())
        QDialog::done(QDialog::Rejected);
    m_finishing = false;
}

// The flag is set here too because runTask cannot set it while exec blocks its polling loop.
void LoadingWidget::reject()
{
    // A quit closes the dialog and cancels the work; nothing else does.
    if (!m_finishing && quitting() && m_cancel)
        m_cancel->store(true);
    if (m_finishing || quitting())
        QDialog::reject();
}

void LoadingWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepted and dropped: QDialog would turn Escape into a reject.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LoadingWidget::closeEvent(QCloseEvent* event)
{
    if (!m_finishing && !quitting()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void LoadingWidget::deliverPostedEvents() { QCoreApplication::sendPostedEvents(nullptr, 0); }

bool LoadingWidget::quitting() { return tavrin::quitRequested(); }
