/*
 * Builds a title strip with the device name, four stream figures, a recording animation and a
 * maximise button, and lets the user drag the pane by it. Changes of pane count, maximised state
 * or figures go through applyVisibility, which chooses the wanted figures in m_wanted, and end in
 * fitTexts, which measures the room and shows those that fit. A new name, or a resize or show of
 * frame_3, goes straight to fitTexts and relies on the m_wanted already there. A left press stores
 * the point from which a later move is measured to begin a drag.
 */
#include "UnitVideoDisplay/VideoTitleForm.h"

#include "UnitDeviceList/DeviceNameDelegate.h"

#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QToolButton>

#include <climits>

namespace {

// Used both as the left margin of the rates and as the deduction in fitTexts; the two must agree,
// or the fit would count on room that is not there.
constexpr int kNameGap = 12;

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

CVideoTitleForm::CVideoTitleForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CVideoTitleForm"));
    resize(669, 36);
    setMinimumHeight(24);
    horizontalLayout_4 = new QHBoxLayout(this);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(0);
    horizontalLayout_4->setContentsMargins(0, 0, 0, 0);

    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setLineWidth(0);
    horizontalLayout_4->addWidget(frame);
    auto* horizontalLayout_3 = new QHBoxLayout(frame);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(9, 0, 3, 0);

    frame_3 = new QFrame(frame);
    frame_3->setObjectName(QStringLiteral("frame_3"));
    frame_3->setFrameShape(QFrame::StyledPanel);
    frame_3->setFrameShadow(QFrame::Raised);
    // frame_3 holds the name and the rates together, so its width is the room they share and its
    // resize calls for a new fit.
    frame_3->installEventFilter(this);
    horizontalLayout_3->addWidget(frame_3);
    auto* horizontalLayout_2 = new QHBoxLayout(frame_3);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    label_DeviceName = makeLabel(frame_3, "label_DeviceName");
    horizontalLayout_2->addWidget(label_DeviceName);

    frame_2 = new QFrame(frame_3);
    frame_2->setObjectName(QStringLiteral("frame_2"));
    // Ignored keeps the rates from widening the strip: they take what the name leaves.
    frame_2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    frame_2->setFrameShape(QFrame::StyledPanel);
    frame_2->setFrameShadow(QFrame::Raised);
    horizontalLayout_2->addWidget(frame_2, 1);
    auto* horizontalLayout = new QHBoxLayout(frame_2);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    // The rates keep a gap to the name however the space is shared.
    horizontalLayout->setContentsMargins(kNameGap, 0, 0, 0);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    lbRecv = makeLabel(frame_2, "lbRecv");
    lbRecvTotalCnt = makeLabel(frame_2, "lbRecvTotalCnt");
    lbRecvFPS = makeLabel(frame_2, "lbRecvFPS");
    lbRecvBand = makeLabel(frame_2, "lbRecvBand");
    lbDisp = makeLabel(frame_2, "lbDisp");
    lbDispFPS = makeLabel(frame_2, "lbDispFPS");
    lbDispFPS->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    lbDispFPS->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (QLabel* l : {lbRecv, lbRecvTotalCnt, lbRecvFPS, lbRecvBand, lbDisp, lbDispFPS})
        horizontalLayout->addWidget(l);

    label_SaveImages = makeLabel(frame, "label_SaveImages");
    label_SaveImages->setFixedSize(22, 22);
    label_SaveImages->hide();
    horizontalLayout_3->addWidget(label_SaveImages);
    toolButton_MaximizeRestore = new QToolButton(frame);
    toolButton_MaximizeRestore->setObjectName(QStringLiteral("toolButton_MaximizeRestore"));
    toolButton_MaximizeRestore->setCheckable(true);
    horizontalLayout_3->addWidget(toolButton_MaximizeRestore);

    // A relative path, so the animation is found only when the working directory holds the Skins
    // folder.
    m_movie.setFileName(QStringLiteral("./Skins/Default/LumoIco/Icon_Video_Recording.gif"));
    m_movie.setScaledSize(QSize(22, 22));
    label_SaveImages->setMovie(&m_movie);
    // QMovie can only be paused while running, hence the start first. From then on setRecording
    // just switches the pause.
    m_movie.start();
    m_movie.setPaused(true);

    // The button is checkable, so clicked carries its new state as `maximize`. setChecked in
    // applyVisibility emits no clicked, so this does not loop.
    connect(toolButton_MaximizeRestore, &QToolButton::clicked, this, &CVideoTitleForm::signalMaximizeRestoreClicked);
    retranslate();
}

QLabel* CVideoTitleForm::label(const char* objectName) const
{
    return findChild<QLabel*>(QLatin1String(objectName));
}

void CVideoTitleForm::setDeviceName(const QString& name)
{
    // The label may show a shortened name, so the full one is kept here for later fits and in the
    // tooltip.
    m_fullName = name;
    label_DeviceName->setText(name);
    label_DeviceName->setToolTip(name);
    fitTexts();
}

void CVideoTitleForm::setStatistics(const QStringList& texts)
{
    if (texts.size() != 4)
        return;
    lbRecvTotalCnt->setText(texts.at(0));
    lbRecvFPS->setText(texts.at(1));
    lbRecvBand->setText(texts.at(2));
    lbDispFPS->setText(texts.at(3));
    // Goes through applyVisibility rather than fitTexts because the prefixes appear only once the
    // receive rate has a text.
    applyVisibility();
}

void CVideoTitleForm::setPaneCount(int count)
{
    m_paneCount = count;
    applyVisibility();
}

// Unlike setPaneCount, a new grid also ends the maximised state.
void CVideoTitleForm::setGridPaneCount(int count)
{
    m_paneCount = count;
    m_maximized = false;
    applyVisibility();
}

void CVideoTitleForm::setMaximized(bool on)
{
    m_maximized = on;
    applyVisibility();
}

void CVideoTitleForm::setRecording(bool on)
{
    // Pausing while hidden stops the animation from running unseen.
    m_movie.setPaused(!on);
    label_SaveImages->setVisible(on);
}

void CVideoTitleForm::setFrameVisible(bool on) { frame->setVisible(on); }

void CVideoTitleForm::retranslate()
{
    setWindowTitle(tr("CVideoTitleForm"));
    // Emptied so that applyVisibility writes the prefixes again in the new language, if they are
    // wanted at all.
    lbRecv->clear();
    lbDisp->clear();
    label_SaveImages->setText(QString());
    toolButton_MaximizeRestore->setText(QString());
    applyVisibility();
}

void CVideoTitleForm::applyVisibility()
{
    toolButton_MaximizeRestore->setVisible(m_paneCount != 1);
    toolButton_MaximizeRestore->setChecked(m_maximized);
    // A maximised or single pane wants all four figures, two to four panes want the two rates, and
    // other counts want none. With 3 panes that means receive and display rate; with 9, nothing;
    // with 9 and one maximised, all four.
    if (m_maximized || m_paneCount == 1) {
        m_wanted = {lbRecvTotalCnt, lbRecvFPS, lbRecvBand, lbDispFPS};
    } else if (m_paneCount >= 2 && m_paneCount <= 4) {
        m_wanted = {lbRecvFPS, lbDispFPS};
    } else {
        m_wanted.clear();
        lbRecv->clear();
        lbDisp->clear();
    }
    // Without a receive rate yet, a prefix would stand alone with no number behind it.
    if (!m_wanted.isEmpty() && !lbRecvFPS->text().isEmpty()) {
        lbRecv->setText(tr("Recv: "));
        lbDisp->setText(tr("Disp: "));
    }
    fitTexts();
}

// The name comes whole when it fits (its model shortened otherwise, the address kept
// whole), then the rates that still fit after a gap, the most telling first; a
// rate never shows cut or against the name.
void CVideoTitleForm::fitTexts()
{
    const int room = frame_3->contentsRect().width();
    // Not laid out yet: everything the pane count asks for, the name whole.
    const bool measured = frame_3->isVisible() && room > 0;
    // The style's font must be in place before the name is measured.
    label_DeviceName->ensurePolished();
    const QFontMetrics nameMetrics = label_DeviceName->fontMetrics();
    const int nameWidth = nameMetrics.horizontalAdvance(m_fullName);
    QString shown = m_fullName;
    if (measured && nameWidth > room)
        shown = CDeviceNameDelegate::fittedName(m_fullName, nameMetrics, room);
    if (label_DeviceName->text() != shown)
        label_DeviceName->setText(shown);
    // With 300 pixels of room and a name of 120, 168 are left for the rates. A name wider than the
    // room leaves -12, so no rate shows. INT_MAX lets all wanted figures through before the first
    // layout.
    int left = measured ? room - qMin(nameWidth, room) - kNameGap : INT_MAX;
    // Order is priority, and the last label of a group is the figure that decides for its prefix.
    const QList<QList<QLabel*>> groups{{lbRecv, lbRecvFPS}, {lbDisp, lbDispFPS}, {lbRecvTotalCnt}, {lbRecvBand}};
    for (const QList<QLabel*>& group : groups) {
        QLabel* value = group.last();
        bool show = m_wanted.contains(value);
        int width = 0;
        for (QLabel* l : group) {
            l->ensurePolished();
            // Uses sizeHint because a hidden label has no current laid-out width; an empty label
            // counts as 0.
            width += l->text().isEmpty() ? 0 : l->sizeHint().width();
        }
        // A group too wide is skipped, but later ones are still tried. With 168 left and groups of
        // 90, 80, 60 and 70, the first leaves 78, the second is hidden, the third leaves 18 and
        // the fourth is hidden.
        if (show && width > left)
            show = false;
        if (show)
            left -= width;
        for (QLabel* l : group)
            l->setVisible(show);
    }
}

bool CVideoTitleForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == frame_3 && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fitTexts();
    return QWidget::eventFilter(watched, event);
}

void CVideoTitleForm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->pos();
    QWidget::mousePressEvent(event);
}

void CVideoTitleForm::mouseMoveEvent(QMouseEvent* event)
{
    // Small movements below the platform's drag distance stay plain mouse moves.
    if ((event->buttons() & Qt::LeftButton)
        && (event->pos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // The drag picture shows the whole pane, or just this strip when it has no parent.
        QWidget* pane = parentWidget() ? parentWidget() : this;
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("Drag-Type"), QByteArrayLiteral("VideoForm"));
        // The source pane's id as decimal text, so 3 travels as "3"; -1 means no id was set.
        mime->setData(QStringLiteral("Drag-FormID"), QByteArray::number(m_formId));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setPixmap(pane->grab());
        drag->setHotSpot(m_pressPos);
        execDrag(drag);
    }
    QWidget::mouseMoveEvent(event);
}

void CVideoTitleForm::execDrag(QDrag* drag)
{
    // exec returns only after the drop or the cancel, so the drag object is released afterwards,
    // from the event loop.
    drag->exec(Qt::CopyAction | Qt::MoveAction);
    drag->deleteLater();
}
