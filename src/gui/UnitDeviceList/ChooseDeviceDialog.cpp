/*
 * Shows the connected GigE cameras in a table with tick boxes and hands the ticked ones to the
 * application state, followed by a mode signal. Ticks flow both ways: a click on the header's box
 * sets the rows, and a changed row makes the dialog count again and tell the header 0 for none, 1
 * for some or 2 for all. Device messages arrive through update, pass a queued signal and then add
 * or remove rows while the dialog exists. The column 0 item stores the camera key, which ties a
 * row to its device.
 */
#include "UnitDeviceList/ChooseDeviceDialog.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include "Pellor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Corvan::GenICam;

// ---------------------------------------------------------------------------
// TableHeaderView

TableHeaderView::TableHeaderView(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
{
    setSectionsClickable(true);
    setStretchLastSection(true);
    setSortIndicator(3, Qt::DescendingOrder);
    setSortIndicatorShown(false);
    setAttribute(Qt::WA_Hover, true);
}

// State 1 draws the partial mark, 0 and 2 clear it. m_tristate stays set after the first partial
// state, so from then on m_partial alone decides whether the mark is drawn.
void TableHeaderView::onStateChanged(int state)
{
    if (state == 1) {
        m_tristate = true;
        m_partial = true;
        m_ticked = true;
    } else if (state == 0) {
        m_partial = false;
        m_ticked = false;
    } else if (state == 2) {
        m_partial = false;
        m_ticked = true;
    }
    viewport()->update();
}

void TableHeaderView::mousePressEvent(QMouseEvent* event)
{
    // A left press on section 0 is kept from the base class, so it toggles the box instead of
    // sorting by that column.
    if ((event->buttons() & Qt::LeftButton) && logicalIndexAt(event->pos()) == 0) {
        m_pressed = true;
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void TableHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed) {
        // From the partial state a click ticks everything: with 2 of 3 rows ticked the signal
        // carries 2. Otherwise the click flips the box, so a ticked one sends 0 and an unticked
        // one sends 2.
        if (m_tristate && m_partial) {
            m_ticked = true;
            m_partial = false;
        } else {
            m_ticked = !m_ticked;
        }
        viewport()->update();
        emit viewStateChanged(m_ticked ? 2 : 0);
        updateSection(0);
    } else {
        QHeaderView::mouseReleaseEvent(event);
    }
    m_pressed = false;
}

bool TableHeaderView::event(QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter) {
        // The cursor is mapped to header coordinates and tested against section 0; with a left
        // edge of 0 and a width of 70, x from 0 to 69 counts as hovering.
        const QPoint pos = mapFromGlobal(QCursor::pos());
        const int left = sectionViewportPosition(0);
        if (pos.x() >= left && pos.x() < left + sectionSize(0)) {
            m_hover = true;
            viewport()->update();
            return true;
        }
    } else if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave) {
        m_hover = false;
        viewport()->update();
        return true;
    }
    return QHeaderView::event(event);
}

void TableHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The base class may leave the painter's settings changed, so save and restore keep that from
    // the check box drawn next.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != 0)
        return;
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = rect;
    option.rect.setLeft(23);
    if (m_ticked)
        option.state |= QStyle::State_Sunken;
    if (m_tristate && m_partial)
        option.state |= QStyle::State_NoChange;
    else
        option.state |= m_ticked ? QStyle::State_On : QStyle::State_Off;
    // initFrom sets the mouse-over state for the header as a whole, so it is narrowed here to
    // section 0.
    if (testAttribute(Qt::WA_Hover) && underMouse()) {
        if (m_hover)
            option.state |= QStyle::State_MouseOver;
        else
            option.state &= ~QStyle::State_MouseOver;
    }
    style()->drawControl(QStyle::CE_CheckBox, &option, painter, this);
}

// ---------------------------------------------------------------------------
// ChooseDeviceDialog

CChooseDeviceNotifier* CChooseDeviceNotifier::instance()
{
    static CChooseDeviceNotifier notifier;
    return &notifier;
}

namespace {
ChooseDeviceDialog* s_chooser = nullptr;
}

ChooseDeviceDialog* ChooseDeviceDialog::getInstance()
{
    if (!s_chooser) {
        s_chooser = new ChooseDeviceDialog;
        connect(s_chooser, &ChooseDeviceDialog::modeChanged, CChooseDeviceNotifier::instance(),
                &CChooseDeviceNotifier::modeChanged);
        // Destroyed with the application, before the device manager goes.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, s_chooser, [] { delete s_chooser; });
    }
    return s_chooser;
}

ChooseDeviceDialog* ChooseDeviceDialog::madeInstance() { return s_chooser; }

ChooseDeviceDialog::ChooseDeviceDialog(QWidget* parent)
    : QDialog(parent),
      CObserver(QStringLiteral("ChooseDeviceDialog"),
                messageSet({EN_MSG_CONNECTED, EN_MSG_DISCONNECTED, EN_MSG_CLOSED_OFFLINE}))
{
    setObjectName(QStringLiteral("ChooseDeviceWidget"));
    setWindowTitle(tr("Choose Device"));
    setFixedSize(742, 452);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Not modal: the device list stays usable while the table follows connects and disconnects.
    setModal(false);

    auto* background = new QWidget(this);
    background->setObjectName(QStringLiteral("wgtBackground"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);
    auto* layout = new QVBoxLayout(background);
    layout->setContentsMargins(16, 14, 16, 14);
    auto* label = new QLabel(tr("Please select the device to be configured:"), background);
    label->setObjectName(QStringLiteral("label_2"));
    m_table = new QTreeView(background);
    m_table->setObjectName(QStringLiteral("tabViewChooseDevice"));
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({QString(), tr("DeviceName"), tr("DeviceType"), tr("IP")});
    for (int c = 0; c < 4; ++c)
        m_model->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignCenter);
    m_header = new TableHeaderView(Qt::Horizontal, m_table);
    m_table->setHeader(m_header);
    m_table->setModel(m_model);
    m_table->setRootIsDecorated(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(3, Qt::DescendingOrder);
    m_header->resizeSection(0, 70);
    m_header->resizeSection(1, 160);
    m_header->resizeSection(2, 160);
    m_header->resizeSection(3, 160);
    auto* buttons = new QWidget(background);
    buttons->setObjectName(QStringLiteral("widget_2"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    m_configButton = new QPushButton(tr("Enter configuration"), buttons);
    m_configButton->setObjectName(QStringLiteral("configButton"));
    m_configButton->setProperty("highlight", true);
    m_cancelButton = new QPushButton(tr("Cancel"), buttons);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    row->addWidget(m_configButton);
    row->addWidget(m_cancelButton);
    layout->addWidget(label);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);

    connect(m_cancelButton, &QPushButton::clicked, this, &ChooseDeviceDialog::cancelClicked);
    connect(m_configButton, &QPushButton::clicked, this, &ChooseDeviceDialog::configClicked);
    // These connections form a loop: a header click sets the rows, a changed row emits
    // itemChanged, and onItemChanged reports back to the header. It ends there because
    // onStateChanged emits nothing.
    connect(m_header, &TableHeaderView::viewStateChanged, this, &ChooseDeviceDialog::onHeaderViewStateChanged);
    connect(this, &ChooseDeviceDialog::modelStateChanged, m_header, &TableHeaderView::onStateChanged);
    connect(m_model, &QStandardItemModel::itemChanged, this, &ChooseDeviceDialog::onItemChanged);
    m_configButton->setEnabled(false);

    // A queued connection copies its arguments into an event, which needs the message type
    // registered. The queue brings the row changes to the dialog's thread, whichever thread calls
    // update.
    qRegisterMetaType<CRvMessagePtr>("CRvMessagePtr");
    connect(this, &ChooseDeviceDialog::deviceMessage, this, &ChooseDeviceDialog::onDeviceMessage, Qt::QueuedConnection);
    CDeviceManager::instance()->attach(this);
}

ChooseDeviceDialog::~ChooseDeviceDialog()
{
    // Taken off the manager's observers before the dialog's own parts go. Clearing s_chooser makes
    // madeInstance return null and lets a later getInstance build a new dialog.
    CDeviceManager::instance()->detach(this);
    if (s_chooser == this)
        s_chooser = nullptr;
}

void ChooseDeviceDialog::showDialog()
{
    // The table is rebuilt from the current devices on opening, so earlier ticks are dropped.
    // Removing rows emits no itemChanged, so the header is told to clear explicitly.
    m_model->removeRows(0, m_model->rowCount());
    emit modelStateChanged(0);
    for (const CRvDevicePtr& device : CApplicationState::instance()->devices())
        addDeviceInfo(device);
    // appendRow puts rows at the end regardless of order, so the sort last chosen in the header is
    // applied once after filling.
    m_model->sort(m_header->sortIndicatorSection(), m_header->sortIndicatorOrder());
    show();
}

void ChooseDeviceDialog::addDeviceInfo(CRvDevicePtr device)
{
    const CInternalCameraPtr camera = device ? device->getInternalCamera() : CInternalCameraPtr();
    if (!camera) {
        LOG_AT(PELLOR_LEVEL_ERROR, "ChooseDeviceDialog::addDeviceInfo getInternalDevice is nullptr!");
        return;
    }
    if (camera->getType() != eTypeGigE)
        return;
    CInternalGigECameraInfo info(camera);
    CString ip, model;
    info.getIpAddress(ip);
    info.getModelName(model);
    const QString userName = QString::fromLocal8Bit(camera->getName());
    const QString modelName = QString::fromLocal8Bit(model.c_str());
    auto* check = new QStandardItem;
    check->setCheckable(true);
    check->setCheckState(Qt::Unchecked);
    // The key goes into the tick item, where configClicked and removeDeviceInfo look it up; the
    // visible names need not be unique.
    check->setData(QString::fromLocal8Bit(camera->getKey()), KeyRole);
    QList<QStandardItem*> items{check, new QStandardItem(userName.isEmpty() ? modelName : userName),
                                new QStandardItem(modelName), new QStandardItem(QString::fromLocal8Bit(ip.c_str()))};
    for (QStandardItem* item : items) {
        item->setEditable(false);
        item->setTextAlignment(Qt::AlignCenter);
    }
    m_model->appendRow(items);
}

void ChooseDeviceDialog::removeDeviceInfo(CRvDevicePtr device)
{
    if (!device)
        return;
    // By the stored key; the IP (read after the disconnect, possibly empty) only as fallback.
    const QString key = device->getCameraKey();
    // Returns right after a removal because the row numbers behind it have shifted; at most one
    // row goes per call.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (!key.isEmpty() && m_model->item(r, 0)->data(KeyRole).toString() == key) {
            m_model->removeRow(r);
            return;
        }
    }
    const QString ip = device->getCameraIP();
    if (ip.isEmpty())
        return;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->item(r, 3)->text().compare(ip, Qt::CaseInsensitive) == 0) {
            m_model->removeRow(r);
            return;
        }
    }
}

// Filters by type and passes the message on as a signal; touching the model here would do so on
// whatever thread calls update.
void ChooseDeviceDialog::update(CRvMessagePtr message)
{
    if (!message)
        return;
    const int type = message->getType();
    if (type == EN_MSG_CONNECTED || type == EN_MSG_DISCONNECTED || type == EN_MSG_CLOSED_OFFLINE)
        emit deviceMessage(message);
}

void ChooseDeviceDialog::onDeviceMessage(CRvMessagePtr message)
{
    if (message->getType() == EN_MSG_CONNECTED)
        addDeviceInfo(message->getDevice());
    else
        removeDeviceInfo(message->getDevice());
}

void ChooseDeviceDialog::cancelClicked() { hide(); }

void ChooseDeviceDialog::configClicked()
{
    const QVector<CRvDevicePtr> connected = CApplicationState::instance()->devices();
    QVector<CRvDevicePtr> chosen;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStandardItem* check = m_model->item(r, 0);
        if (check->checkState() != Qt::Checked)
            continue;
        const QString key = check->data(KeyRole).toString();
        // Ticked keys are matched against the devices connected now, so a row whose device has
        // gone meanwhile adds nothing to the chosen list.
        for (const CRvDevicePtr& device : connected) {
            if (device && device->getCameraKey() == key) {
                chosen.append(device);
                break;
            }
        }
    }
    // The chosen devices are stored before modeChanged goes out, so a slot reacting to it can read
    // them.
    CApplicationState::instance()->setChosenDevices(chosen);
    // Two or more chosen devices give 3. With fewer, chooseMode() decides and its -1 becomes 1:
    // for one ticked camera, -1 emits 1 and 2 emits 2.
    int model = 3;
    if (chosen.size() < 2) {
        model = CApplicationState::instance()->chooseMode();
        if (model == -1)
            model = 1;
    }
    emit modeChanged(EN_WORK_MODEL(model));
    hide();
}

void ChooseDeviceDialog::onHeaderViewStateChanged(int state)
{
    // A changed item runs onItemChanged at once. Ticking three unticked rows reports 1, 1 and then
    // 2, so the header ends on the full tick it started with.
    for (int r = 0; r < m_model->rowCount(); ++r)
        m_model->item(r, 0)->setCheckState(state == 2 ? Qt::Checked : Qt::Unchecked);
}

void ChooseDeviceDialog::onItemChanged(QStandardItem* item)
{
    if (!item || item->column() != 0)
        return;
    int ticked = 0;
    for (int r = 0; r < m_model->rowCount(); ++r)
        ticked += m_model->item(r, 0)->checkState() == Qt::Checked ? 1 : 0;
    m_configButton->setEnabled(ticked > 0);
    // Zero is tested before equality, so an empty table would yield 0 and not 2. With three rows,
    // one tick gives 1 and three give 2.
    emit modelStateChanged(ticked == 0 ? 0 : ticked == m_model->rowCount() ? 2 : 1);
}
