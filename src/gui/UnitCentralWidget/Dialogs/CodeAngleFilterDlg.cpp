/*
 * Builds a pop-up with one row per code direction, each with an on/off button and two angle spin
 * boxes, and keeps it in step with the device. No table links widgets to directions: the direction
 * is the last part of the object name, and the handlers and loaders find their widgets and device
 * values by it. Showing the dialog fills the form with the signals disconnected, so loading does
 * not write back. After that, a click or an edit goes straight to the device.
 */
#include "UnitCentralWidget/Dialogs/CodeAngleFilterDlg.h"

#include "UnitCentralWidget/Dialogs/PopupPlacement.h"

#include "LogicProcessor/Acquisition/RvDevice.h"

#include <QCursor>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char* const kDirections[] = {"0", "90", "180", "270"};

// Takes what follows the last underscore, so "spin_CodeAngleDirect_90" gives "90". A name without
// an underscore comes back whole, because lastIndexOf returns -1 and mid then starts at 0. No
// sender gives an empty string, which both handlers treat as nothing to do.
QString directionOf(const QObject* sender)
{
    if (!sender)
        return QString();
    const QString name = sender->objectName();
    return name.mid(name.lastIndexOf(QLatin1Char('_')) + 1);
}
} // namespace

CCodeAngleFilterDlg::CCodeAngleFilterDlg(QWidget* parent) : QDialog(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("CCodeAngleFilterDlg"));
    // The form has to exist before retranslateUi runs, which writes through m_title and the label
    // lists filled here.
    buildForm();
    installEventFilter(this);
    retranslateUi();
}

CCodeAngleFilterDlg::~CCodeAngleFilterDlg() = default;

void CCodeAngleFilterDlg::buildForm()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 12);
    outer->setSpacing(8);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("label_codeAngleFilterTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_title);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    outer->addLayout(grid);
    int row = 0;
    for (const char* dir : kDirections) {
        const QString d = QString::fromLatin1(dir);
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("btn_filterEnable_") + d);
        button->setCheckable(true);
        button->setFixedSize(40, 40);
        button->setProperty("Enable", 0);
        grid->addWidget(button, row, 0, Qt::AlignTop);

        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("frame_filter_") + d);
        auto* rows = new QVBoxLayout(frame);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(4);
        // Each entry carries the list its caption label goes into, so one loop builds both angle
        // rows and retranslateUi can still give them different texts.
        const struct {
            const char* feature;
            const char* icon;
            QVector<QLabel*>* labels;
        } kinds[] = {{"CodeAngleDirect", "label_direct_icon_", &m_directLabels},
                     {"CodeAngleInverse", "label_inverse_icon_", &m_inverseLabels}};
        for (const auto& k : kinds) {
            auto* line = new QHBoxLayout;
            auto* icon = new QLabel(frame);
            icon->setObjectName(QLatin1String(k.icon) + d);
            icon->setFixedSize(20, 20);
            auto* label = new QLabel(frame);
            label->setMinimumWidth(120);
            k.labels->append(label);
            auto* spin = new QDoubleSpinBox(frame);
            // loadFilterValues and onSpinboxValueChanged search this name, so the feature part
            // must match m_direct or m_inverse and the direction must stay last.
            spin->setObjectName(QStringLiteral("spin_") + QLatin1String(k.feature) + QStringLiteral("_") + d);
            // Provisional limits; loadFilterValues replaces them with those read from the device.
            spin->setRange(0, 45);
            spin->setDecimals(2);
            spin->setMinimumWidth(90);
            line->addWidget(icon);
            line->addWidget(label);
            line->addWidget(spin, 1);
            rows->addLayout(line);
        }
        grid->addWidget(frame, row, 1);
        ++row;
    }
}

void CCodeAngleFilterDlg::retranslateUi()
{
    setWindowTitle(tr("CCodeAngleFilterDlg"));
    m_title->setText(tr("Code Angle Filter Selector"));
    for (QLabel* l : m_directLabels)
        l->setText(tr("CodeAngleDirect"));
    for (QLabel* l : m_inverseLabels)
        l->setText(tr("CodeAngleInverse"));
}

// Only stores the handle. The form is filled in showEvent, so a device set while the dialog is
// open does not refresh it.
void CCodeAngleFilterDlg::setDevice(const CRvDevicePtr& device) { m_device = device; }

// May run while already connected: Qt::UniqueConnection refuses the duplicate, so a click or edit
// still reaches its slot once.
void CCodeAngleFilterDlg::connectControls()
{
    for (QToolButton* b : findChildren<QToolButton*>())
        connect(b, &QToolButton::clicked, this, &CCodeAngleFilterDlg::onFilterEnableClicked, Qt::UniqueConnection);
    for (QDoubleSpinBox* s : findChildren<QDoubleSpinBox*>())
        connect(s, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &CCodeAngleFilterDlg::onSpinboxValueChanged, Qt::UniqueConnection);
}

void CCodeAngleFilterDlg::disconnectControls()
{
    for (QToolButton* b : findChildren<QToolButton*>())
        disconnect(b, &QToolButton::clicked, this, &CCodeAngleFilterDlg::onFilterEnableClicked);
    for (QDoubleSpinBox* s : findChildren<QDoubleSpinBox*>())
        disconnect(s, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                   &CCodeAngleFilterDlg::onSpinboxValueChanged);
}

void CCodeAngleFilterDlg::showEvent(QShowEvent* event)
{
    setFocus();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize desktop = screen ? screen->virtualGeometry().size() : QSize(1920, 1080);
    // With a 1920 wide desktop, a 200 wide pop-up and the cursor at x 1800, the right side would
    // need 2020, so it opens at 1800 - 200 - 20 = 1580.
    move(tavrin::placeBesideCursor(QCursor::pos(), size(), desktop));
    disconnectControls();
    if (m_device && m_device->isConnected()) {
        QStringList entries;
        if (!m_device->getParamEnumList(m_selector.toLatin1().constData(), entries)) {
            QDialog::showEvent(event);
            return; // nothing to load; the controls stay disconnected
        }
        for (const QString& entry : entries) {
            // Makes the reads below refer to this entry. If this or the read of the flag is
            // refused, the entry's row stays as it was.
            if (!m_device->setParamEnumValue(m_selector.toLatin1().constData(), entry))
                continue;
            bool enabled = false;
            if (!m_device->getParamBoolValue(m_enable, enabled))
                continue;
            // Angles are read only for a filter that is on; showFilterState hides the frame of one
            // that is off, so its old numbers do not show.
            if (enabled)
                loadFilterValues(entry);
            showFilterState(entry, enabled);
        }
    }
    // Still needed although loadFilterValues reconnects, because that does not run when no filter
    // is on or no device is connected.
    connectControls();
    QDialog::showEvent(event);
}

bool CCodeAngleFilterDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The selector goes first so that the flag lands on the clicked direction. The frame and the
// "Enable" property follow only once the device has taken both writes, and the angles are read
// while the selector still points at this direction.
void CCodeAngleFilterDlg::onFilterEnableClicked(bool checked)
{
    const QString direction = directionOf(sender());
    if (!m_device || direction.isEmpty())
        return;
    if (!m_device->setParamEnumValue(m_selector.toLatin1().constData(), direction))
        return;
    if (!m_device->setParamBoolValue(m_enable.toLatin1().constData(), checked))
        return;
    showFilterState(direction, checked);
    if (checked)
        loadFilterValues(direction);
}

// findChildren compares whole object names, so "0" does not pick up the widgets of "90" or "180".
// A direction without a row finds nothing and changes nothing.
void CCodeAngleFilterDlg::showFilterState(const QString& direction, bool enabled)
{
    for (QFrame* frame : findChildren<QFrame*>(QStringLiteral("frame_filter_") + direction))
        frame->setVisible(enabled);
    for (QToolButton* button : findChildren<QToolButton*>(QStringLiteral("btn_filterEnable_") + direction)) {
        button->setProperty("Enable", enabled ? 1 : 0);
        // setChecked does not emit clicked, so this does not call onFilterEnableClicked again.
        button->setChecked(enabled);
        // Style sheet rules that test a dynamic property are not applied again when it changes;
        // unpolish and polish force that.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

// Reads from wherever the selector points and uses the argument only to find the spin boxes, so
// the caller must have selected the same direction first. It leaves the controls connected,
// whatever their state before.
void CCodeAngleFilterDlg::loadFilterValues(const QString& direction)
{
    disconnectControls();
    double directMax = 0, directMin = 0, inverseMax = 0, inverseMin = 0, direct = 0, inverse = 0;
    if (m_device) {
        m_device->getParamDoubleMaxMin(m_direct.toLatin1().constData(), directMax, directMin);
        m_device->getParamDoubleMaxMin(m_inverse.toLatin1().constData(), inverseMax, inverseMin);
        m_device->getParamDoubleValue(m_direct, direct);
        m_device->getParamDoubleValue(m_inverse, inverse);
    }
    for (QDoubleSpinBox* spin : findChildren<QDoubleSpinBox*>()) {
        const QString name = spin->objectName();
        if (name.contains(m_inverse + QLatin1Char('_') + direction)) {
            // The range goes first because setValue clamps to it: under the initial limit of 45, a
            // value of 60 would become 45.
            spin->setRange(inverseMin, inverseMax);
            spin->setValue(inverse);
        } else if (name.contains(m_direct + QLatin1Char('_') + direction)) {
            spin->setRange(directMin, directMax);
            spin->setValue(direct);
        }
    }
    connectControls();
}

void CCodeAngleFilterDlg::onSpinboxValueChanged(double value)
{
    const QObject* source = sender();
    const QString direction = directionOf(source);
    if (!m_device || direction.isEmpty())
        return;
    // An earlier load or edit may have left the selector on another direction.
    if (!m_device->setParamEnumValue(m_selector.toLatin1().constData(), direction))
        return;
    // source is not null here: without a sender the direction is empty and the handler has already
    // returned.
    const QString feature = source->objectName().contains(m_direct) ? m_direct : m_inverse;
    m_device->setParamDoubleValue(feature.toLatin1().constData(), value);
}
