/*
 * Builds a settings page for bar code and matrix code reading and keeps it in step with the
 * camera. setDevice must come before initWidget, since it fills the name lists from which the code
 * buttons are made. Device messages enter through updateParam, which sorts them by name: switches
 * and code types go on as queued signals to the slots that change widgets, others go to the
 * parameter groups. A button carries its own state in its whatsThis text, which clicks read and
 * setButtonState writes.
 */
#include "UnitCentralWidget/Pages/AlgorithmAreaWidget.h"

#include "UnitCentralWidget/Groups/GroupConfig.h"
#include "UnitCentralWidget/Groups/PageGroups.h"

#include "LogicProcessor/Device/LumoEventCenter.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include "Pellor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#define AREA_LOG(level, function, format, ...) \
    LogPrint((level), "UnitCentralWidget/CAlgorithmAreaWidget", __LINE__, (function), format, ##__VA_ARGS__)

namespace {
// These texts are the on and off marks stored in a button's whatsThis. changeValue compares
// against them, so setButtonState and changeValue must use the same four.
const char* const kBarOn = "BarCodeEnable";
const char* const kBarOff = "BarCodeDisEnable";
const char* const kMatrixOn = "MatrixCodeEnable";
const char* const kMatrixOff = "MatrixCodeDisEnable";

// Cuts the six letters of "Enable": "QREnable" gives "QR". The names passed in must end that way,
// because the ending itself is not checked.
QString textOf(const QString& enableName) { return enableName.left(enableName.size() - 6); }

// Gives null for a missing item, a missing value and a value of another type, so callers need a
// single test. The result points into the item and is valid only while the item is held.
template <typename T> const T* valueAs(const updateParamItemPtr& item)
{
    return item && item->value ? dynamic_cast<const T*>(item->value.get()) : nullptr;
}
} // namespace

CAlgorithmAreaWidget::CAlgorithmAreaWidget(QWidget* parent) : QWidget(parent)
{
    // Queued, so updateParam returns without waiting and the slots run later from this widget's
    // event loop. The device or the name lists may have changed by then, which is why the slots
    // check again.
    connect(this, &CAlgorithmAreaWidget::barcode_enable_receive, this, &CAlgorithmAreaWidget::onEnableReceive,
            Qt::QueuedConnection);
    connect(this, &CAlgorithmAreaWidget::barcode_event_receive, this, &CAlgorithmAreaWidget::onEventReceive,
            Qt::QueuedConnection);
    connect(this, &CAlgorithmAreaWidget::userSetLoadSig, this, &CAlgorithmAreaWidget::userSetLoadSlot,
            Qt::QueuedConnection);
    connect(CLumoEventCenter::instance(), &CLumoEventCenter::eventUpdataProperty, this,
            &CAlgorithmAreaWidget::onEventUpdataProperty);
}

// A QObject leaves its parent's child list when deleted, so the base class destructor, which runs
// after this one, does not delete the groups a second time.
CAlgorithmAreaWidget::~CAlgorithmAreaWidget()
{
    for (CGroupConfig* g : m_groups)
        delete g;
}

bool CAlgorithmAreaWidget::connected() const { return m_device && m_device->isConnected(); }

QString CAlgorithmAreaWidget::picturePath(const QString& text, bool on)
{
    // "EAN13" gives "EAN13Enable.png" when on and "EAN13DisEnable.png" when off. The path is
    // relative, so it depends on the working directory.
    return QStringLiteral("Skins/Default/LumoIco/") + text + (on ? "Enable.png" : "DisEnable.png");
}

// Without a connected device both lists stay empty, and initWidget then makes no code buttons.
// These are the candidates; createButtons later removes those the device does not implement.
void CAlgorithmAreaWidget::setDevice(const CRvDevicePtr& device)
{
    m_device = device;
    m_barCodeNames.clear();
    m_matrixCodeNames.clear();
    if (!connected())
        return;
    m_barCodeNames << "EAN13Enable" << "CODE128Enable" << "CODE39Enable" << "EAN8Enable" << "UPCAEnable"
                   << "UPCEEnable" << "CODE93Enable" << "ITF25Enable" << "CODABAREnable";
    m_matrixCodeNames << "QREnable" << "MQREnable" << "DMEnable";
    // This name is asked for here, so the list holds it only for devices that have the property.
    if (m_device->isPropertyExist("VCEnable"))
        m_matrixCodeNames << "VCEnable";
    m_case = Qt::CaseInsensitive;
}

void CAlgorithmAreaWidget::addCodeItems(QBoxLayout* layout, const QString& title, const QStringList& entries)
{
    if (!connected()) {
        AREA_LOG(PELLOR_LEVEL_ERROR, "addCodeItems", "[ERROR] pDev is NULL, addCodeItems fail. groupName[%s]",
                 title.toLocal8Bit().constData());
        return;
    }
    // m_groups is the list through which values, messages and translations reach the groups, and
    // from which the destructor deletes them.
    m_groups.push_back(pagegroups::addGroup(layout, m_device, title, entries));
}

// Icon, icon size and whatsThis change together, so the picture and the recorded state agree. The
// button's text must be set first, because the picture path is built from it.
void CAlgorithmAreaWidget::setButtonState(QToolButton* button, bool on, bool barCode)
{
    const QPixmap picture(picturePath(button->text(), on));
    button->setIcon(picture);
    button->setIconSize(picture.size());
    button->setWhatsThis(barCode ? (on ? kBarOn : kBarOff) : (on ? kMatrixOn : kMatrixOff));
}

// Edits the caller's list: names the device does not implement are removed, so later lookups deal
// only with codes that have a button. The device must not be null; initWidget checks this before
// calling.
void CAlgorithmAreaWidget::createButtons(QGridLayout* grid, QStringList& names, bool barCode)
{
    int n = 0;
    QSize pictureSize;
    for (int i = 0; i < names.size();) {
        const QByteArray latin = names[i].toLatin1();
        if (!m_device->isPropertyImplemented(latin.constData())) {
            // The next name moves into slot i, so i is not advanced; advancing it would skip that
            // name.
            names.removeAt(i);
            continue;
        }
        bool on = false;
        // A value that cannot be read is shown as off.
        if (!m_device->getParamBoolValue(names[i], on))
            on = false;
        auto* button = new QToolButton(this);
        button->setObjectName(textOf(names[i]) + "_btn");
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setText(textOf(names[i]));
        setButtonState(button, on, barCode);
        // setButtonState has just set the icon size to that of the picture, so the button and its
        // grid cell can be sized from it.
        pictureSize = button->iconSize();
        button->setFixedSize(pictureSize.width(), pictureSize.height() + 25);
        connect(button, &QToolButton::clicked, this,
                barCode ? &CAlgorithmAreaWidget::changeBarCodeValue : &CAlgorithmAreaWidget::changeMatrixCodeValue,
                Qt::QueuedConnection);
        // Three buttons to a row: with n = 4 the button goes to row 1, column 1. Removed names do
        // not raise n, so they leave no gaps.
        grid->addWidget(button, n / 3, n % 3);
        grid->setRowMinimumHeight(n / 3, pictureSize.height() + 25);
        if (barCode)
            grid->setColumnMinimumWidth(n % 3, pictureSize.width() - 15);
        ++n;
        ++i;
    }
    if (barCode) {
        grid->setVerticalSpacing(10);
        grid->setHorizontalSpacing(30);
    } else {
        grid->setHorizontalSpacing(35);
    }
}

void CAlgorithmAreaWidget::addROIItem(const QString& kind, QBoxLayout* layout)
{
    auto* row = new QWidget(this);
    row->setObjectName(kind + "_widget");
    row->setFixedHeight(35);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 4, 0);
    auto* icon = new QLabel(row);
    icon->setObjectName(kind + "_icon");
    icon->setFixedSize(35, 35);
    auto* label = new QLabel(row);
    label->setObjectName(kind + "_Lab");
    label->setMinimumSize(100, 30);
    auto* button = new QPushButton(row);
    button->setObjectName(kind + "_btn");
    button->setMinimumHeight(30);
    h->addWidget(icon);
    h->addWidget(label, 2);
    h->addWidget(button, 3);
    // kind is captured by value because the click comes long after this call has returned.
    connect(button, &QPushButton::clicked, this, [this, kind] { emit ROIDrawBtn_Clicked(kind); });
    // The label and button have no text yet; retranslateUi finds them through m_roiRows and sets
    // it.
    m_roiRows.push_back({kind, label, button});
    layout->addWidget(row);
}

void CAlgorithmAreaWidget::initWidget()
{
    // A second run would add all groups and rows again, and a widget accepts only one layout.
    if (m_built)
        return;
    m_built = true;
    auto* main = new QVBoxLayout(this);
    main->setSpacing(0);
    main->setContentsMargins(0, 0, 0, 0);
    main->addSpacerItem(new QSpacerItem(10, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));
    addCodeItems(main, "BarCodeProcessControl", {"ConfigEnable"});

    // The group with the switch was added to the page itself, not to this widget. Hiding the
    // widget therefore leaves the switch visible, so it can be turned on again. The matrix code
    // part below is laid out the same way.
    m_barCodeWidget = new QWidget(this);
    m_barCodeWidget->setObjectName("barCodeWidget");
    auto* barLayout = new QVBoxLayout(m_barCodeWidget);
    barLayout->setObjectName("BarCodeVLayout");
    barLayout->setSpacing(0);
    barLayout->setContentsMargins(0, 0, 0, 0);
    auto* barRow = new QHBoxLayout;
    barRow->addSpacerItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* barGrid = new QGridLayout;
    barRow->addLayout(barGrid);
    barRow->addStretch();
    barLayout->addLayout(barRow);
    // createButtons uses m_device without a test, hence the check here.
    if (connected())
        createButtons(barGrid, m_barCodeNames, true);
    addCodeItems(barLayout, QString(), {"BarCodeDecodeMode", "BarCodeDeCodeNum", "BarCodeDeCodeTimeOut"});
    main->addWidget(m_barCodeWidget);

    main->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
    addCodeItems(main, "MatrixCodeProcessControl", {"MatrixCodeConfigEnable"});
    m_matrixCodeWidget = new QWidget(this);
    m_matrixCodeWidget->setObjectName("matrixCodeWidget");
    auto* matrixLayout = new QVBoxLayout(m_matrixCodeWidget);
    matrixLayout->setObjectName("MatrixCodeVLayout");
    matrixLayout->setSpacing(0);
    matrixLayout->setContentsMargins(0, 0, 0, 0);
    auto* matrixRow = new QHBoxLayout;
    matrixRow->addSpacerItem(new QSpacerItem(20, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* matrixGrid = new QGridLayout;
    matrixRow->addLayout(matrixGrid);
    matrixRow->addStretch();
    matrixLayout->addLayout(matrixRow);
    if (connected())
        createButtons(matrixGrid, m_matrixCodeNames, false);
    addCodeItems(matrixLayout, QString(), {"DecodeMode", "DecodeNum", "DeCodeTimeOut"});
    main->addWidget(m_matrixCodeWidget);

    main->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
    addCodeItems(main, "ImagePreProcessControl",
                 {"EnableConfig", "FirstPreProc", "FirstPreProcCount", "SecondPreProc", "SecondPreProcCount",
                  "ThirdPreProc", "ThirdPreProcCount"});
    main->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
    if (connected()) {
        // Version code 1 gets separate rows for bar code and matrix code areas; other devices get
        // one row for both.
        if (m_device->getDeviceVersionCode() == 1) {
            addROIItem("BarCodeROI", main);
            main->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
            addROIItem("MatrixCodeROI", main);
        } else {
            addROIItem("VisionROI", main);
        }
    }
    main->addStretch();
    // Comes after the area rows are made, since it gives them their first texts.
    retranslateUi();
    // Last, because updateCodeWidgetVisible passes over widgets that do not exist yet.
    if (connected())
        updateCodeWidgetVisible(m_device->getConfigEnableName(), m_device->getMatrixCodeConfigEnableName());
}

// Writes the mode only when it is not already "Vision"; a failed read also leads to a write. The
// caller makes sure that m_device is not null.
bool CAlgorithmAreaWidget::switchToVisionMode()
{
    QString mode;
    if (m_device->getParamEnumValue(QStringLiteral("WorkMode"), mode) && mode == "Vision")
        return true;
    return m_device->setParamEnumValue("WorkMode", uint64_t(1));
}

void CAlgorithmAreaWidget::changeValue(bool barCode)
{
    // One slot serves all buttons of a kind, so the clicked one is found through sender(). Called
    // outside a signal, it gives null and nothing happens.
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!button || !m_device)
        return;
    switchToVisionMode();
    // Must be read before setButtonState, which overwrites whatsThis with the new state.
    const bool wasOn = button->whatsThis() == (barCode ? kBarOn : kMatrixOn);
    setButtonState(button, !wasOn, barCode);
    // Undoes textOf: "QR" becomes "QREnable", the parameter's name on the device.
    const QByteArray name = (button->text() + "Enable").toLatin1();
    if (!m_device->setParamBoolValue(name.constData(), !wasOn))
        AREA_LOG(PELLOR_LEVEL_ERROR, "changeValue", "[ERROR] set camera Config error: %s", name.constData());
}

void CAlgorithmAreaWidget::changeBarCodeValue(bool) { changeValue(true); }
void CAlgorithmAreaWidget::changeMatrixCodeValue(bool) { changeValue(false); }

// Accepts messages of the page's own device only. Names that reload the configuration and the
// switch names are finished after one signal, while a code type name raises its signal and also
// goes on to the groups.
void CAlgorithmAreaWidget::updateParam(CRvMessagePtr message)
{
    if (!message || !m_device || message->getDevice() != m_device)
        return;
    const updateParamItemPtr item = message->getParamItem();
    if (!item)
        return;
    const QString name = item->name;
    if (name == "UserSetRecoveryFactory" || name == "UserSetRecovery" || name == "ConfigMainSwitchEnable"
        || name == "ConfigLoad") {
        emit userSetLoadSig();
        return;
    }
    if (name == m_device->getConfigEnableName() || name == m_device->getMatrixCodeConfigEnableName()
        || name == "MatrixCodeMainEnable" || name == "BarCodeMainEnable") {
        emit barcode_enable_receive(message);
        return;
    }
    // The shared message stays as it is: the handlers get a copy carrying the list's spelling.
    for (const QStringList* list : {&m_barCodeNames, &m_matrixCodeNames}) {
        for (const QString& entry : *list) {
            // With case ignored, "Ean13Enable" finds "EAN13Enable". onEventReceive compares
            // exactly, so it needs the spelling from the list.
            if (entry.compare(name, m_case) != 0)
                continue;
            auto copy = std::make_shared<updateParamItem>(*item);
            copy->name = entry;
            emit barcode_event_receive(CRvMessage::paramUpdate(message->getDevice(), copy));
            // Leaves only the inner loop; the other list is still searched.
            break;
        }
    }
    if (message->getType() == EN_MSG_PARAM_UPDATE && connected())
        for (CGroupConfig* g : m_groups)
            g->updateParam(message);
}

// A switch that cannot be read leaves its widget as it is, instead of hiding it.
void CAlgorithmAreaWidget::updateCodeWidgetVisible(const QString& barCodeSwitch, const QString& matrixCodeSwitch)
{
    if (!m_device)
        return;
    QString symbol;
    if (m_barCodeWidget && m_device->getParamEnumValue(barCodeSwitch, symbol))
        m_barCodeWidget->setVisible(symbol == "Enable");
    if (m_matrixCodeWidget && m_device->getParamEnumValue(matrixCodeSwitch, symbol))
        m_matrixCodeWidget->setVisible(symbol == "Enable");
}

void CAlgorithmAreaWidget::onEnableReceive(CRvMessagePtr message)
{
    const updateParamItemPtr item = message ? message->getParamItem() : nullptr;
    // Only enum values are handled; a message of another type ends here.
    const auto* value = valueAs<Corvan::Logic::EnumParam>(item);
    if (!value || !m_device)
        return;
    const bool enabled = QString::fromStdString(value->currentSymbol) == "Enable";
    const QString barSwitch = m_device->getConfigEnableName(), matrixSwitch = m_device->getMatrixCodeConfigEnableName();
    if (item->name == barSwitch && m_barCodeWidget) {
        m_barCodeWidget->setVisible(enabled);
    } else if (item->name == matrixSwitch && m_matrixCodeWidget) {
        m_matrixCodeWidget->setVisible(enabled);
    } else if (item->name == "BarCodeMainEnable" || item->name == "MatrixCodeMainEnable") {
        // The main switches do not show or hide anything by their own value. The matching part's
        // own switch is read from the device again and decides.
        const bool bar = item->name == "BarCodeMainEnable";
        QWidget* widget = bar ? m_barCodeWidget : m_matrixCodeWidget;
        QString symbol;
        if (widget && m_device->getParamEnumValue(bar ? barSwitch : matrixSwitch, symbol))
            widget->setVisible(symbol == "Enable");
    }
}

void CAlgorithmAreaWidget::onEventReceive(CRvMessagePtr message)
{
    const updateParamItemPtr item = message ? message->getParamItem() : nullptr;
    const auto* value = valueAs<Corvan::Logic::BoolParam>(item);
    if (!value)
        return;
    const QString text = textOf(item->name);
    const bool bar = m_barCodeNames.contains(item->name), matrix = m_matrixCodeNames.contains(item->name);
    // Searches all tool buttons below this widget, including nested ones, so the text is what
    // picks the right button.
    for (QToolButton* button : findChildren<QToolButton*>()) {
        if (button->text() != text)
            continue;
        if (bar || matrix) {
            setButtonState(button, value->value, bar);
        } else {
            const QPixmap picture(picturePath(text, value->value));
            button->setIcon(picture);
        }
    }
}

// Asks the device for each value rather than relying on the buttons. Names without a button cost
// no query, since the device is asked only after the texts match.
void CAlgorithmAreaWidget::refreshIcons(const QStringList& names, bool barCode)
{
    if (!m_device)
        return;
    for (QToolButton* button : findChildren<QToolButton*>()) {
        for (const QString& name : names) {
            if (textOf(name) != button->text())
                continue;
            bool on = false;
            if (!m_device->getParamBoolValue(name, on)) {
                if (barCode)
                    AREA_LOG(PELLOR_LEVEL_ERROR, "updateAllBarCodeIcon", "[ERROR] updateBarCodeIcon getConfigValue fail\n");
                else
                    AREA_LOG(PELLOR_LEVEL_TRACE, "uploadAllMatrixCodeIcon",
                             "[ERROR] updateMatrixCodeIcon getConfigValue fail\n");
                // The button keeps its former look and state when the value cannot be read.
                continue;
            }
            setButtonState(button, on, barCode);
        }
    }
}

void CAlgorithmAreaWidget::updateAllBarCodeIcon() { refreshIcons(m_barCodeNames, true); }
void CAlgorithmAreaWidget::uploadAllMatrixCodeIcon() { refreshIcons(m_matrixCodeNames, false); }

void CAlgorithmAreaWidget::userSetLoadSlot()
{
    updateAllBarCodeIcon();
    uploadAllMatrixCodeIcon();
}

void CAlgorithmAreaWidget::onEventUpdataProperty(QString name)
{
    // The name only decides whether to act. For these three the buttons, groups and visible parts
    // are all read from the device again, because the event carries no values.
    if (!connected() || (name != "AutoLight" && name != "CodeTrain" && name != "AutoTune"))
        return;
    updateAllBarCodeIcon();
    uploadAllMatrixCodeIcon();
    for (CGroupConfig* g : m_groups)
        g->readCameraValues();
    updateCodeWidgetVisible(m_device->getConfigEnableName(), m_device->getMatrixCodeConfigEnableName());
}

void CAlgorithmAreaWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Values are read on each show, so the page does not rely on what it displayed before.
    for (CGroupConfig* g : m_groups)
        g->readCameraValues();
    updateAllBarCodeIcon();
    uploadAllMatrixCodeIcon();
    if (connected())
        updateCodeWidgetVisible(m_device->getConfigEnableName(), m_device->getMatrixCodeConfigEnableName());
}

// initWidget also calls this for the first texts, so it must work with whichever rows and groups
// exist, including none.
void CAlgorithmAreaWidget::retranslateUi()
{
    for (CGroupConfig* g : m_groups)
        g->retranslateUi();
    for (const SRoiRow& row : m_roiRows) {
        if (row.kind == "VisionROI") {
            row.label->setText(tr("Assign Code Reading Area"));
            row.button->setText(tr("VisionROI"));
        } else if (row.kind == "BarCodeROI") {
            row.label->setText(tr("Assign BarCode Reading Area"));
            row.button->setText(tr("BarCodeROI"));
        } else {
            row.label->setText(tr("Assign MatrixCode Reading Area"));
            row.button->setText(tr("MatrixCodeROI"));
        }
    }
}
