/*
 * Button clicks and mouse events on the bar become calls on m_window, the parent widget passed to
 * the constructor. A press records m_pressPos, and moves then shift the window until the release.
 * m_maximized changes only in on_maxBtn_clicked(), which double clicks share.
 */
#include "ToolBar.h"
#include "ui_ToolBar.h"

#include <QApplication>
#include <QMouseEvent>

ToolBar::ToolBar(QWidget* parent) : QWidget(parent), ui(new Ui::ToolBar), m_window(parent)
{
    // The generated setupUi() connects the buttons to the on_..._clicked() slots by name, so
    // renaming a button or slot drops the connection.
    ui->setupUi(this);
    ui->minBtn->show();
    ui->maxBtn->show();
    ui->closeBtn->show();
}

ToolBar::~ToolBar()
{
    delete ui;
}

void ToolBar::setTitle(const QString& title)
{
    ui->titleNameLab->setText(title);
}

QString ToolBar::title() const
{
    return ui->titleNameLab->text();
}

void ToolBar::retranslate()
{
    ui->retranslateUi(this);
}

void ToolBar::setMinButtonVisible(bool visible)
{
    ui->minBtn->setVisible(visible);
}

void ToolBar::setMaxButtonVisible(bool visible)
{
    ui->maxBtn->setVisible(visible);
}

void ToolBar::on_closeBtn_clicked()
{
    QApplication::closeAllWindows();
}

void ToolBar::on_maxBtn_clicked()
{
    if (!m_window)
        return;
    if (m_maximized) {
        m_window->showNormal();
        m_maximized = false;
        ui->maxBtn->setProperty("maxNormal", false);
    } else {
        m_window->showMaximized();
        m_maximized = true;
        ui->maxBtn->setProperty("maxNormal", true);
    }
    // Changing a dynamic property does not restyle a widget; setting the sheet again makes
    // selectors on maxNormal count.
    qApp->setStyleSheet(qApp->styleSheet());
}

void ToolBar::on_minBtn_clicked()
{
    if (m_window)
        m_window->showMinimized();
}

void ToolBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->pos();
        m_pressed = true;
    }
}

void ToolBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->pos();
        m_pressed = false;
    }
}

// Qt sends this instead of a second press, so m_pressed stays false and no drag starts.
void ToolBar::mouseDoubleClickEvent(QMouseEvent*)
{
    on_maxBtn_clicked();
}

void ToolBar::mouseMoveEvent(QMouseEvent* event)
{
    // A press at x 10 and a move to x 14 shift the window by 4, which puts the cursor back at 10
    // in the bar.
    if ((event->buttons() & Qt::LeftButton) && m_pressed && m_window)
        m_window->move(m_window->pos() + (event->pos() - m_pressPos));
}

void ToolBar::enterEvent(QEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::enterEvent(event);
}
