/*
 * Builds a status strip 30 pixels high that shows the pixel position, gray value and RGB value
 * under the pointer, then the image size and zoom. Each updateReadout keeps the status it is
 * given, rewrites the labels whose menu entry is checked, and leaves size and zoom to
 * fitSizeAndZoom, which shows what frame_2 has room for. The event filter repeats that fit when
 * frame_2 is resized or shown, working from the two stored texts. A language change empties the
 * labels and then replays the stored status.
 */
#include "UnitVideoDisplay/VideoStatusForm.h"

#include "UIComponent/Widgets/MenuEx.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>


CVideoStatusForm::CVideoStatusForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CVideoStatusForm"));
    resize(446, 30);
    setFixedHeight(30);
    setMouseTracking(true);
    auto* horizontalLayout_3 = new QHBoxLayout(this);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    horizontalLayout_3->addWidget(frame);
    auto* horizontalLayout_4 = new QHBoxLayout(frame);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(0);
    horizontalLayout_4->setContentsMargins(9, 0, 6, 0);

    frame_3 = new QFrame(frame);
    frame_3->setObjectName(QStringLiteral("frame_3"));
    // The Ignored width policy drops the width the contents would ask for, so a narrow pane can
    // still shrink.
    frame_3->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    frame_3->setFrameShape(QFrame::StyledPanel);
    frame_3->setFrameShadow(QFrame::Raised);
    horizontalLayout_4->addWidget(frame_3);
    horizontalLayout_4->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    Btn_Filter = new QToolButton(frame);
    Btn_Filter->setObjectName(QStringLiteral("Btn_Filter"));
    Btn_Filter->setMouseTracking(true);
    Btn_Filter->setPopupMode(QToolButton::InstantPopup);
    horizontalLayout_4->addWidget(Btn_Filter);

    auto* horizontalLayout_5 = new QHBoxLayout(frame_3);
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->setSpacing(0);
    horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
    frame_status = new QFrame(frame_3);
    frame_status->setObjectName(QStringLiteral("frame_status"));
    frame_status->setMinimumWidth(275);
    frame_status->setMouseTracking(true);
    frame_status->setFrameShape(QFrame::StyledPanel);
    frame_status->setFrameShadow(QFrame::Raised);
    frame_status->setLineWidth(0);
    horizontalLayout_5->addWidget(frame_status);
    // Places a label at a fixed position with no layout, so hiding one through its menu entry
    // leaves its neighbours where they are.
    auto fixedLabel = [this](const char* name, int x, int w) {
        auto* l = new QLabel(frame_status);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, 1, w, 24);
        l->setFixedSize(w, 24);
        l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return l;
    };
    label_coordinate = fixedLabel("label_coordinate", 1, 74);
    label_Gray = fixedLabel("label_Gray", 84, 75);
    label_RGB = fixedLabel("label_RGB", 151, 134);

    frame_2 = new QFrame(frame_3);
    frame_2->setObjectName(QStringLiteral("frame_2"));
    // The text inside must not drive this width: fitSizeAndZoom measures the frame and then
    // changes the text, and a width that followed the text would feed back into the fit.
    frame_2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    frame_2->setFrameShape(QFrame::StyledPanel);
    frame_2->setFrameShadow(QFrame::Raised);
    horizontalLayout_5->addWidget(frame_2, 1);
    frame_2->installEventFilter(this);
    auto* horizontalLayout_2 = new QHBoxLayout(frame_2);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    label_ResolutionAndScale = new QLabel(frame_2);
    label_ResolutionAndScale->setObjectName(QStringLiteral("label_ResolutionAndScale"));
    horizontalLayout_2->addWidget(label_ResolutionAndScale);
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Ignored, QSizePolicy::Minimum));

    // Built without a parent, and QToolButton::setMenu takes no ownership, so the destructor has
    // to delete it.
    m_filterMenu = new CMenuEx();
    m_filterMenu->setObjectName(QStringLiteral("menuStatusFilter"));
    auto entry = [this] {
        QAction* a = m_filterMenu->addAction(QString());
        a->setCheckable(true);
        a->setChecked(true);
        return a;
    };
    // The order of these calls is the order of the indexes filterAction takes: 0 position, 1 gray,
    // 2 RGB, 3 resolution, 4 zoom.
    m_actionCoordinate = entry();
    m_actionGray = entry();
    m_actionRGB = entry();
    m_actionResolution = entry();
    m_actionZoom = entry();
    Btn_Filter->setMenu(m_filterMenu);
    Btn_Filter->hide();

    connect(m_actionCoordinate, &QAction::triggered, this, &CVideoStatusForm::onActionCoordinateClicked);
    connect(m_actionGray, &QAction::triggered, this, &CVideoStatusForm::onActionGrayClicked);
    connect(m_actionRGB, &QAction::triggered, this, &CVideoStatusForm::onActionRGBClicked);
    // Resolution and zoom share one label, so neither entry may hide it. An unchecked entry leaves
    // its part of the text empty at the next updateReadout.
    connect(m_actionResolution, &QAction::triggered, this, [this] { emit actionTriggered(); });
    connect(m_actionZoom, &QAction::triggered, this, [this] { emit actionTriggered(); });
    retranslate();
}

CVideoStatusForm::~CVideoStatusForm() { delete m_filterMenu; }

// Searches the whole child tree by object name and gives nullptr when no label has that name.
QLabel* CVideoStatusForm::label(const char* objectName) const
{
    return findChild<QLabel*>(QLatin1String(objectName));
}

QAction* CVideoStatusForm::filterAction(int index) const
{
    const QList<QAction*> all = m_filterMenu->actions();
    return index >= 0 && index < all.size() ? all.at(index) : nullptr;
}

// Qt has already switched the check mark when triggered arrives, so `on` is the new state and
// listeners of actionTriggered see label and entry agree.
void CVideoStatusForm::onActionCoordinateClicked(bool on)
{
    label_coordinate->setVisible(on);
    emit actionTriggered();
}

void CVideoStatusForm::onActionGrayClicked(bool on)
{
    label_Gray->setVisible(on);
    emit actionTriggered();
}

void CVideoStatusForm::onActionRGBClicked(bool on)
{
    label_RGB->setVisible(on);
    emit actionTriggered();
}

void CVideoStatusForm::updateReadout(const SDispStatusInfoEx& info)
{
    // Stored before the texts are built, so that retranslate can replay the same status later.
    m_lastReadout = info;
    m_hasReadout = true;
    // Position and colours need the pointer inside both the display and the image, and turn into
    // dashes otherwise. Size and zoom do not depend on it.
    const bool value = m_inDisplay && !info.bOutside;
    // With nImageX 120 and nImageY 45 the label reads "(120,45)".
    if (m_actionCoordinate->isChecked())
        label_coordinate->setText(value ? QStringLiteral("(%1,%2)").arg(info.nImageX).arg(info.nImageY)
                                        : QStringLiteral("( - , -)"));
    if (m_actionGray->isChecked())
        label_Gray->setText(value ? QStringLiteral("%1: %2").arg(tr("Gray")).arg(info.nGrey)
                                  : QStringLiteral("%1: -").arg(tr("Gray")));
    if (m_actionRGB->isChecked())
        label_RGB->setText(value ? QStringLiteral("RGB: (%1,%2,%3)").arg(info.nRed).arg(info.nGreen).arg(info.nBlue)
                                 : QStringLiteral("RGB: (-,-,-)"));
    // Cleared before the test, so an unchecked entry leaves an empty text, which fitSizeAndZoom
    // takes as nothing to show.
    m_sizeText.clear();
    if (m_actionResolution->isChecked())
        m_sizeText = QStringLiteral("%1 x %2").arg(info.nWidth).arg(info.nHeight);
    // One decimal is kept: a zoom of 66.67 ends in "66.7%".
    m_zoomText.clear();
    if (m_actionZoom->isChecked())
        m_zoomText = QStringLiteral("%1: %2%").arg(tr("Zoom"), QString::number(double(info.fZoomPercent), 'f', 1));
    fitSizeAndZoom();
}

// What fits of the size and the zoom, never a part of one: a narrow pane keeps the zoom,
// then the size.
void CVideoStatusForm::fitSizeAndZoom()
{
    // The four spaces separate the two texts only when both exist. With one of them empty, `both`
    // is simply the other.
    const QString both = m_sizeText.isEmpty() || m_zoomText.isEmpty()
                             ? m_sizeText + m_zoomText
                             : m_sizeText + QStringLiteral("    ") + m_zoomText;
    // Refitted at every resize, so the room before the first layout does no harm.
    const int room = frame_2->contentsRect().width();
    // Polishing applies the style's font first; without it the first measurement could use another
    // font than the one painted.
    label_ResolutionAndScale->ensurePolished();
    const QFontMetrics metrics = label_ResolutionAndScale->fontMetrics();
    QString shown;
    // The first text that fits wins. With both at 140 pixels, zoom at 70, size at 60 and room for
    // 100, the zoom is shown. If the zoom is empty and the size too wide, the empty text matches
    // with width 0 and the label goes blank.
    for (const QString& text : {both, m_zoomText, m_sizeText})
        if (metrics.horizontalAdvance(text) <= room) {
            shown = text;
            break;
        }
    // Read-outs that change nothing leave the label alone.
    if (label_ResolutionAndScale->text() != shown)
        label_ResolutionAndScale->setText(shown);
}

// The frame already has its new size when the filter sees the event. The base call returns false,
// so the frame still handles the event itself.
bool CVideoStatusForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == frame_2 && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fitSizeAndZoom();
    return QWidget::eventFilter(watched, event);
}

// Leaves the labels empty rather than dashed. The stored size and zoom go too, or the next resize
// would bring them back. m_lastReadout keeps its old content, and m_hasReadout tells that it no
// longer counts.
void CVideoStatusForm::clearReadout()
{
    m_hasReadout = false;
    m_sizeText.clear();
    m_zoomText.clear();
    for (QLabel* l : {label_coordinate, label_Gray, label_RGB, label_ResolutionAndScale})
        l->clear();
}

// Hides the contents only; the form keeps its fixed height and still reports the pointer entering
// and leaving.
void CVideoStatusForm::setFrameVisible(bool on) { frame->setVisible(on); }

void CVideoStatusForm::retranslate()
{
    // Both are saved first because clearReadout drops the flag and updateReadout overwrites the
    // stored status.
    const bool hadReadout = m_hasReadout;
    const SDispStatusInfoEx last = m_lastReadout;
    setWindowTitle(QString());
    clearReadout();
    Btn_Filter->setToolTip(tr("Display Info"));
    m_actionCoordinate->setText(tr("Cursor Position"));
    m_actionGray->setText(tr("Gray Value"));
    m_actionRGB->setText(tr("RGB Value"));
    m_actionResolution->setText(tr("Resolution"));
    m_actionZoom->setText(tr("Zoom Level"));
    // The read-out shown goes on in the new language, not emptied until the pointer comes.
    if (hadReadout)
        updateReadout(last);
}

void CVideoStatusForm::enterEvent(QEvent* event)
{
    emit showControlBar();
    QWidget::enterEvent(event);
}

void CVideoStatusForm::leaveEvent(QEvent* event)
{
    emit sinkControlBar();
    QWidget::leaveEvent(event);
}
