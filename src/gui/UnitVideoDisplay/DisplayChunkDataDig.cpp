/*
 * Shows a small see-through, frameless pop-up near the cursor with the decoded text, PPM and
 * corner coordinates of a code. composeText turns a status record into the text, and setChunkText
 * places, shows or hides the window for it. An empty polygon gives an empty text, and an empty
 * text hides the pop-up.
 */
#include "UnitVideoDisplay/DisplayChunkDataDig.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

DisplayChunkDataDig::DisplayChunkDataDig(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DisplayChunkDataDig"));
    resize(400, 300);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);
    verticalLayout->addWidget(frame);
    auto* verticalLayout_2 = new QVBoxLayout(frame);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(8, 8, 8, 8);
    label = new QLabel(frame);
    label->setObjectName(QStringLiteral("label"));
    label->setFrameShadow(QFrame::Sunken);
    label->setLineWidth(0);
    verticalLayout_2->addWidget(label);
    // Needs the label to exist already, since it clears it.
    retranslate();

    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(200, 50);
    setWindowOpacity(0.7);
}

// The window goes 20 pixels right of and below the cursor, and each axis flips on its own when 50
// pixels plus the size would pass the desktop's edge. With a right edge of 1920 and a width of
// 200, a cursor at x 1700 gives 1950, so x becomes 1480.
QPoint DisplayChunkDataDig::placement(const QPointF& cursor, const QSize& size, const QRect& desktop)
{
    const double right = double(desktop.x()) + desktop.width();
    const double bottom = double(desktop.y()) + desktop.height();
    double x = cursor.x() + 20;
    if (cursor.x() + 50 + size.width() > right)
        x = cursor.x() - 20 - size.width();
    double y = cursor.y() + 20;
    if (cursor.y() + 50 + size.height() > bottom)
        y = cursor.y() - 20 - size.height();
    return QPoint(int(x), int(y));
}

QString DisplayChunkDataDig::composeText(const SDispStatusInfoEx& info)
{
    if (info.polygon.isEmpty())
        return QString();
    QString corners;
    // At most four corners are listed, each number with six significant digits: 1234.5678 reads
    // 1234.57.
    for (int i = 0; i < info.polygon.size() && i < 4; ++i) {
        const QPointF& p = info.polygon.at(i);
        corners += QStringLiteral("(") + QString::number(p.x(), 'g', 6) + QStringLiteral(", ")
                   + QString::number(p.y(), 'g', 6) + QStringLiteral(") ");
    }
    // One pass, so a "%2" inside the decoded text stays as it is.
    return QCoreApplication::translate("CVideoForm", "Code: %1\nPPM: %3\nCoordinates: %2")
        .arg(info.strText, corners, info.strPpm);
}

void DisplayChunkDataDig::setChunkText(const QString& text)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // The virtual geometry spans all screens of the desktop, so its origin need not be 0,0.
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1920, 1080);
    move(placement(m_cursorPos, size(), desktop));
    if (text.isEmpty()) {
        hide();
        label->setText(QString());
        return;
    }
    if (!isVisible())
        show();
    label->setText(text);
    const QMargins m = layout()->contentsMargins() + frame->layout()->contentsMargins();
    // Margins of 8 on each side plus 10 spare: a label 150 wide asks for 176.
    resize(label->sizeHint().width() + m.left() + m.right() + 10, height());
}

void DisplayChunkDataDig::retranslate()
{
    setWindowTitle(tr("DisplayChunkDataDig"));
    label->clear();
}
