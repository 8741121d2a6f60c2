/*
 * Edits a camera's code regions on a picture beside a form for the current region, with changes
 * sent to the camera as they are made. The view and the form share one CRegionRectManager.
 * setImage and setDevice come first; showEvent then fills the form from the loaded records. A slot
 * selects the region on the camera, checks that the selector took it and only then writes, and the
 * view's slots reload the form afterwards through refreshAreaList and showRegion. Values set by
 * code go in under FormSilence or a QSignalBlocker, otherwise they would be written back as if the
 * user had typed them.
 */
#include "UIComponent/RegionEdit/RegionRoi.h"

#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "Pellor.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/RegionEdit/GridDialogs.h"
#include "UIComponent/RegionEdit/MultiRectView.h"
#include "UIComponent/RegionEdit/SetRegionName.h"

#include <QCheckBox>
#include <QComboBox>
#include "Utils/DebugOutput.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>

namespace {
const char* const kSource = "UIComponent\\RegionRoi";

// Maximum length of the result strings while the camera gives none.
const int kDefaultStringLength = 32;

// The text is translated at run time through a variable, so the translation has to hold the same
// literal under the RegionRoi context.
QLabel* makeLabel(QWidget* page, const char* name, const char* text)
{
    auto* label = new QLabel(RegionRoi::tr(text), page);
    label->setObjectName(QLatin1String(name));
    label->setMinimumHeight(30); // the width follows the text, which is never cut
    return label;
}

// Label and input share the width equally. The row has no parent until the caller adds it to a
// layout, which then owns it.
QHBoxLayout* makeRow(const char* name, QLabel* label, QWidget* input)
{
    auto* row = new QHBoxLayout;
    row->setObjectName(QLatin1String(name));
    row->setSpacing(6);
    row->addWidget(label);
    row->addWidget(input);
    row->setStretch(0, 1);
    row->setStretch(1, 1);
    return row;
}

// Variant for an input that is itself a layout, as the name field with its rename button;
// addLayout makes that layout a child of the row.
QHBoxLayout* makeRow(const char* name, QLabel* label, QLayout* input)
{
    auto* row = new QHBoxLayout;
    row->setObjectName(QLatin1String(name));
    row->setSpacing(6);
    row->addWidget(label);
    row->addLayout(input);
    row->setStretch(0, 1);
    row->setStretch(1, 1);
    return row;
}

template <class W> W* make(QWidget* page, const char* name)
{
    auto* w = new W(page);
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

// Pointers to the page's widgets and layouts. Qt's parent chain owns them, so deleting the Form
// frees only the struct.
struct RegionRoi::Form {
    QGridLayout* gridLayout;
    CMultiROIDrawableImageView* imageWidget;
    QLabel* label_16;
    QVBoxLayout* verticalLayout_2;
    QWidget* wg_Area_Select;
    QVBoxLayout* verticalLayout_4;
    QLabel* label;
    QComboBox* comboBox_areaName;
    QLabel* label_3;
    QCheckBox* checkBox_CodeRegionEnable;
    QLabel* label_4;
    QLineEdit* lineEdit_CodeRegionUserName;
    QPushButton* pushButton_rename;
    QLabel* label_7;
    QSpinBox* spinBox_CodeRegionLeftTopX;
    QLabel* label_8;
    QSpinBox* spinBox_CodeRegionLeftTopY;
    QLabel* label_9;
    QSpinBox* spinBox_CodeRegionRightBottomX;
    QLabel* label_10;
    QSpinBox* spinBox_CodeRegionRightBottomY;
    QLabel* label_17;
    QPushButton* btnGrid;
    QLabel* label_18;
    QCheckBox* checkBox_advanced;
    QVBoxLayout* verticalLayout_3;
    QLabel* label_2;
    QComboBox* comboBox_CodeRegionMatchCriterion;
    QLabel* label_5;
    QCheckBox* checkBox_CodeRegionUserNameOutput;
    QLabel* label_6;
    QSpinBox* spinBox_CodeRegionExpectedCodeNum;
    QLabel* label_11;
    QLineEdit* lineEdit_CodeRegionNoReadString;
    QLabel* label_14;
    QLineEdit* lineEdit_CodeRegionPartialReadString;
    QLabel* label_13;
    QLineEdit* lineEdit_CodeRegionOverReadString;
    QLabel* label_15;
    QLineEdit* lineEdit_CodeRegionGoodReadString;
    QVBoxLayout* verticalLayout;

    void setupUi(QWidget* page)
    {
        page->setObjectName(QStringLiteral("RegionRoi"));
        page->resize(1221, 707);
        page->setWindowTitle(QStringLiteral("RegionROI"));
        gridLayout = new QGridLayout(page);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(6);
        gridLayout->setContentsMargins(11, 11, 11, 11);

        imageWidget = make<CMultiROIDrawableImageView>(page, "imageWidget");
        // The picture spans the four rows of the right column: title, basic settings, advanced
        // settings and the spacer.
        gridLayout->addWidget(imageWidget, 0, 0, 4, 1);

        label_16 = makeLabel(page, "label_16", "Setting");
        QFont font = label_16->font();
        font.setPointSize(15);
        label_16->setFont(font);
        label_16->setFixedHeight(30);
        gridLayout->addWidget(label_16, 0, 1);

        verticalLayout_2 = new QVBoxLayout;
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        wg_Area_Select = make<QWidget>(page, "wg_Area_Select");
        wg_Area_Select->setMinimumHeight(40);
        verticalLayout_4 = new QVBoxLayout(wg_Area_Select);
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        verticalLayout_4->setSpacing(0);
        verticalLayout_4->setContentsMargins(0, 0, 0, 0);
        label = makeLabel(wg_Area_Select, "label", "Area Name Select");
        comboBox_areaName = make<QComboBox>(wg_Area_Select, "comboBox_areaName");
        comboBox_areaName->setMinimumHeight(30);
        verticalLayout_4->addLayout(makeRow("horizontalLayout_10", label, comboBox_areaName));
        verticalLayout_2->addWidget(wg_Area_Select);

        label_3 = makeLabel(page, "label_3", "CodeRegionEnable");
        checkBox_CodeRegionEnable = make<QCheckBox>(page, "checkBox_CodeRegionEnable");
        verticalLayout_2->addLayout(makeRow("horizontalLayout_9", label_3, checkBox_CodeRegionEnable));

        label_4 = makeLabel(page, "label_4", "CodeRegionUserName");
        auto* nameRow = new QHBoxLayout;
        nameRow->setObjectName(QStringLiteral("horizontalLayout"));
        lineEdit_CodeRegionUserName = make<QLineEdit>(page, "lineEdit_CodeRegionUserName");
        pushButton_rename = make<QPushButton>(page, "pushButton_rename");
        pushButton_rename->setText(RegionRoi::tr("Rename"));
        nameRow->addWidget(lineEdit_CodeRegionUserName);
        nameRow->addWidget(pushButton_rename);
        nameRow->setStretch(0, 5);
        nameRow->setStretch(1, 2);
        verticalLayout_2->addLayout(makeRow("horizontalLayout_8", label_4, nameRow));

        label_7 = makeLabel(page, "label_7", "CodeRegionLeftTopX");
        spinBox_CodeRegionLeftTopX = make<QSpinBox>(page, "spinBox_CodeRegionLeftTopX");
        verticalLayout_2->addLayout(makeRow("horizontalLayout_7", label_7, spinBox_CodeRegionLeftTopX));
        label_8 = makeLabel(page, "label_8", "CodeRegionLeftTopY");
        spinBox_CodeRegionLeftTopY = make<QSpinBox>(page, "spinBox_CodeRegionLeftTopY");
        verticalLayout_2->addLayout(makeRow("horizontalLayout_4", label_8, spinBox_CodeRegionLeftTopY));
        label_9 = makeLabel(page, "label_9", "CodeRegionRightBottomX");
        spinBox_CodeRegionRightBottomX = make<QSpinBox>(page, "spinBox_CodeRegionRightBottomX");
        verticalLayout_2->addLayout(makeRow("horizontalLayout_5", label_9, spinBox_CodeRegionRightBottomX));
        label_10 = makeLabel(page, "label_10", "CodeRegionRightBottomY");
        spinBox_CodeRegionRightBottomY = make<QSpinBox>(page, "spinBox_CodeRegionRightBottomY");
        verticalLayout_2->addLayout(makeRow("horizontalLayout_6", label_10, spinBox_CodeRegionRightBottomY));

        label_17 = makeLabel(page, "label_17", "Grid ROI");
        btnGrid = make<QPushButton>(page, "btnGrid");
        btnGrid->setText(RegionRoi::tr(" Execute"));
        btnGrid->setMinimumSize(30, 30);
        // Push buttons in a dialog are auto-default, so Enter in a field could otherwise press
        // this one and open the grid dialog.
        btnGrid->setAutoDefault(false);
        verticalLayout_2->addLayout(makeRow("horizontalLayout_3", label_17, btnGrid));
        label_18 = makeLabel(page, "label_18", "Advanced");
        checkBox_advanced = make<QCheckBox>(page, "checkBox_advanced");
        checkBox_advanced->setMinimumSize(30, 20);
        verticalLayout_2->addLayout(makeRow("horizontalLayout_2", label_18, checkBox_advanced));
        gridLayout->addLayout(verticalLayout_2, 1, 1);

        verticalLayout_3 = new QVBoxLayout;
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        label_2 = makeLabel(page, "label_2", "CodeRegionMatchCriterion");
        comboBox_CodeRegionMatchCriterion = make<QComboBox>(page, "comboBox_CodeRegionMatchCriterion");
        verticalLayout_3->addLayout(makeRow("horizontalLayout_11", label_2, comboBox_CodeRegionMatchCriterion));
        label_5 = makeLabel(page, "label_5", "CodeRegionUserNameOutput");
        checkBox_CodeRegionUserNameOutput = make<QCheckBox>(page, "checkBox_CodeRegionUserNameOutput");
        verticalLayout_3->addLayout(makeRow("horizontalLayout_14", label_5, checkBox_CodeRegionUserNameOutput));
        label_6 = makeLabel(page, "label_6", "CodeRegionExpectedCodeNum");
        spinBox_CodeRegionExpectedCodeNum = make<QSpinBox>(page, "spinBox_CodeRegionExpectedCodeNum");
        verticalLayout_3->addLayout(makeRow("horizontalLayout_15", label_6, spinBox_CodeRegionExpectedCodeNum));
        label_11 = makeLabel(page, "label_11", "CodeRegionNoReadString");
        lineEdit_CodeRegionNoReadString = make<QLineEdit>(page, "lineEdit_CodeRegionNoReadString");
        verticalLayout_3->addLayout(makeRow("horizontalLayout_16", label_11, lineEdit_CodeRegionNoReadString));
        label_14 = makeLabel(page, "label_14", "CodeRegionPartialReadString");
        lineEdit_CodeRegionPartialReadString = make<QLineEdit>(page, "lineEdit_CodeRegionPartialReadString");
        verticalLayout_3->addLayout(
            makeRow("horizontalLayout_18", label_14, lineEdit_CodeRegionPartialReadString));
        label_13 = makeLabel(page, "label_13", "CodeRegionOverReadString");
        lineEdit_CodeRegionOverReadString = make<QLineEdit>(page, "lineEdit_CodeRegionOverReadString");
        verticalLayout_3->addLayout(makeRow("horizontalLayout_17", label_13, lineEdit_CodeRegionOverReadString));
        label_15 = makeLabel(page, "label_15", "CodeRegionGoodReadString");
        lineEdit_CodeRegionGoodReadString = make<QLineEdit>(page, "lineEdit_CodeRegionGoodReadString");
        verticalLayout_3->addLayout(makeRow("horizontalLayout_13", label_15, lineEdit_CodeRegionGoodReadString));
        gridLayout->addLayout(verticalLayout_3, 2, 1);

        verticalLayout = new QVBoxLayout;
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        // Takes up the spare height, so the settings stay at the top when the advanced rows are
        // hidden.
        verticalLayout->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
        gridLayout->addLayout(verticalLayout, 3, 1);
        // The picture column gets two parts of the spare width, the form one.
        gridLayout->setColumnStretch(0, 2);
        gridLayout->setColumnStretch(1, 1);
    }

    // Lists the labels along with their inputs, so that a hidden row leaves no label behind.
    QList<QWidget*> advancedRows() const
    {
        return {label_2, comboBox_CodeRegionMatchCriterion, label_5, checkBox_CodeRegionUserNameOutput,
                label_6, spinBox_CodeRegionExpectedCodeNum,   label_11, lineEdit_CodeRegionNoReadString,
                label_14, lineEdit_CodeRegionPartialReadString, label_13, lineEdit_CodeRegionOverReadString,
                label_15, lineEdit_CodeRegionGoodReadString};
    }
    // Inputs that make sense only while the region is enabled. The area list and the enable box
    // are left out, or a disabled region could be neither chosen nor switched on again.
    QList<QWidget*> details() const
    {
        return {checkBox_CodeRegionUserNameOutput, spinBox_CodeRegionExpectedCodeNum, spinBox_CodeRegionLeftTopX,
                spinBox_CodeRegionLeftTopY,        spinBox_CodeRegionRightBottomX,    spinBox_CodeRegionRightBottomY,
                lineEdit_CodeRegionNoReadString,   lineEdit_CodeRegionPartialReadString,
                lineEdit_CodeRegionOverReadString, lineEdit_CodeRegionGoodReadString};
    }
    // Inputs that are usable only while the camera's "CodeRegionMatchEnable" is on.
    QList<QWidget*> matchControls() const
    {
        return {comboBox_CodeRegionMatchCriterion, comboBox_areaName, checkBox_CodeRegionEnable, btnGrid};
    }
    // The order matters: initControls pairs these edits by index with its array of feature names.
    QList<QLineEdit*> resultEdits() const
    {
        return {lineEdit_CodeRegionNoReadString, lineEdit_CodeRegionPartialReadString,
                lineEdit_CodeRegionOverReadString, lineEdit_CodeRegionGoodReadString};
    }
    // Every input whose change signal writes to the camera.
    QList<QObject*> writers() const
    {
        // The user name edit is missing because it is changed through the rename button only, and
        // the advanced box because it never writes to the camera.
        return {comboBox_areaName, checkBox_CodeRegionEnable, checkBox_CodeRegionUserNameOutput,
                spinBox_CodeRegionExpectedCodeNum, comboBox_CodeRegionMatchCriterion, spinBox_CodeRegionLeftTopX,
                spinBox_CodeRegionLeftTopY, spinBox_CodeRegionRightBottomX, spinBox_CodeRegionRightBottomY,
                lineEdit_CodeRegionNoReadString, lineEdit_CodeRegionPartialReadString,
                lineEdit_CodeRegionOverReadString, lineEdit_CodeRegionGoodReadString};
    }
};

namespace {
// Blocks the change signals of every writing input for its lifetime, so that
// values shown by code never reach the camera.
class FormSilence {
public:
    // blockSignals returns the former state, which is kept for each object. The objects must
    // outlive this one.
    explicit FormSilence(const QList<QObject*>& objects)
    {
        for (QObject* o : objects)
            m_states.append({o, o->blockSignals(true)});
    }
    ~FormSilence()
    {
        // Puts back the former state rather than false, so an inner silence that ends inside an
        // outer one does not let signals through early.
        for (const auto& s : m_states)
            s.first->blockSignals(s.second);
    }

private:
    QList<QPair<QObject*, bool>> m_states;
};
} // namespace

RegionRoi::RegionRoi(QWidget* parent) : CFrameDialog(parent), ui(new Form), m_parentPage(parent)
{
    auto* page = new QWidget(this);
    ui->setupUi(page);
    setContentWidget(page);
    // No device is set yet, so this gives the default criteria and text lengths and hands the
    // model to the view. showEvent runs it again once a device may be there.
    initControls();
    m_gridDialog = new CGridConfgDlg(this);
    // addNewRects is connected queued, and Qt can store a queued argument only if its type is
    // registered.
    qRegisterMetaType<QList<QRectF>>("QList<QRectF>");

    CMultiROIDrawableImageView* v = ui->imageWidget;
    connect(m_gridDialog, &CGridConfgDlg::sigGridConf, v, &CMultiROIDrawableImageView::setGridSize);
    connect(ui->checkBox_CodeRegionEnable, &QCheckBox::stateChanged, this, &RegionRoi::onCodeRegionEnableStateChanged);
    connect(ui->comboBox_areaName, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &RegionRoi::onAreaNameCurrentIndexChanged);
    // The view keeps the returned name: the slot must run inside the emission.
    connect(v, &CMultiROIDrawableImageView::addNewRect, this, &RegionRoi::addNewRect, Qt::DirectConnection);
    // Queued, so the regions are written, and a limit message possibly shown, after the view has
    // finished the handler that emitted the signal.
    connect(v, &CMultiROIDrawableImageView::addNewRects, this, &RegionRoi::addNewGridRect, Qt::QueuedConnection);
    connect(v, &CMultiROIDrawableImageView::delRect, this, &RegionRoi::delRect);
    connect(v, &CMultiROIDrawableImageView::resizeRect, this, &RegionRoi::resizeRect);
    connect(v, &CMultiROIDrawableImageView::moveRect, this, &RegionRoi::moveRect);
    connect(v, &CMultiROIDrawableImageView::selectRect, this, &RegionRoi::selectRect);
    connect(ui->btnGrid, &QPushButton::clicked, this, &RegionRoi::setGridEnable);
    connect(ui->pushButton_rename, &QPushButton::pressed, this, &RegionRoi::pressed);
    // Without a focus policy a press does not take the focus from a field being edited, so that
    // field's editingFinished is not set off by it.
    ui->pushButton_rename->setFocusPolicy(Qt::NoFocus);
    connect(ui->spinBox_CodeRegionExpectedCodeNum, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &RegionRoi::onExpectCodeNumValueChanged);
    connect(ui->checkBox_CodeRegionUserNameOutput, &QCheckBox::stateChanged, this,
            &RegionRoi::onCodeRegionEnableOutStateChanged);
    connect(ui->checkBox_advanced, &QCheckBox::stateChanged, this, &RegionRoi::onCheckBoxAdvancedStateChanged);
    connect(ui->lineEdit_CodeRegionNoReadString, &QLineEdit::editingFinished, this, &RegionRoi::onNoReadEditingFinished);
    connect(ui->lineEdit_CodeRegionGoodReadString, &QLineEdit::editingFinished, this,
            &RegionRoi::onGoodReadEditingFinished);
    connect(ui->lineEdit_CodeRegionPartialReadString, &QLineEdit::editingFinished, this,
            &RegionRoi::onPartialReadEditingFinished);
    connect(ui->lineEdit_CodeRegionOverReadString, &QLineEdit::editingFinished, this,
            &RegionRoi::onOverReadEditingFinished);
    // The corner boxes report on editingFinished, not valueChanged: typing 120 would otherwise
    // send 1, 12 and 120 to the camera in turn.
    connect(ui->spinBox_CodeRegionLeftTopX, &QSpinBox::editingFinished, this,
            &RegionRoi::onCodeRegionLeftTopXEditingFinished);
    connect(ui->spinBox_CodeRegionLeftTopY, &QSpinBox::editingFinished, this,
            &RegionRoi::onCodeRegionLeftTopYEditingFinished);
    connect(ui->spinBox_CodeRegionRightBottomX, &QSpinBox::editingFinished, this,
            &RegionRoi::onCodeRegionRightBottomXEditingFinished);
    connect(ui->spinBox_CodeRegionRightBottomY, &QSpinBox::editingFinished, this,
            &RegionRoi::onCodeRegionRightBottomYEditingFinished);
    connect(ui->comboBox_CodeRegionMatchCriterion, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &RegionRoi::onCodeRegionMatchCriterionChanged);
}

RegionRoi::~RegionRoi() { delete ui; }

CMultiROIDrawableImageView* RegionRoi::view() const { return ui->imageWidget; }

bool RegionRoi::connected() const { return m_device && m_device->isConnected(); }

// A null picture is refused and the former one stays, together with the corner ranges derived from
// it.
bool RegionRoi::setImage(const QImage& image)
{
    if (image.isNull())
        return false;
    m_image = image;
    ui->imageWidget->setImage(image);
    setCornerRanges(image.width(), image.height());
    return true;
}

void RegionRoi::setDevice(const CRvDevicePtr& device, double scaleX, double scaleY)
{
    m_device = device;
    // The model needs the device before it can load. Loading selects one region after another, so
    // the camera's selector does not end on the region the form shows first; this is one reason
    // why the slots select before they write.
    m_model.setDevice(device);
    m_model.loadFromDevice(scaleX, scaleY);
}

void RegionRoi::initControls()
{
    // Holds until the function returns, on the early return as well.
    const FormSilence silence(ui->writers());
    ui->comboBox_CodeRegionMatchCriterion->clear();
    bool filled = false;
    if (connected()) {
        SParamInfo info;
        // Fields the device does not fill then read as zero or as empty text.
        std::memset(&info, 0, sizeof(info));
        if (m_device->getValue(QStringLiteral("CodeRegionMatchCriterion"), info) != 0) {
            ui->comboBox_CodeRegionMatchCriterion->addItems({"2", "3", "4"});
            return;
        }
        // The count comes from the device and is bounded by the array size before it is used as an
        // index limit.
        const int count = qBound(0, int(info.enumCount), int(PARAM_MAX_ENUM_ENTRIES));
        // Each symbol is read up to its terminator or PARAM_SYMBOL_LEN characters, whichever comes
        // first, so it need not be terminated.
        for (int i = 0; i < count; ++i)
            ui->comboBox_CodeRegionMatchCriterion->addItem(
                QString::fromLocal8Bit(info.enumEntries[i], int(qstrnlen(info.enumEntries[i], PARAM_SYMBOL_LEN))));
        // Selects the entry with this text; the list keeps its current entry if none matches.
        ui->comboBox_CodeRegionMatchCriterion->setCurrentText(
            QString::fromLocal8Bit(info.enumSymbol, int(qstrnlen(info.enumSymbol, PARAM_SYMBOL_LEN))));
        // Same order as resultEdits(), as the loop below uses one index for both.
        const char* const names[] = {"CodeRegionNoReadString", "CodeRegionPartialReadString",
                                     "CodeRegionOverReadString", "CodeRegionGoodReadString"};
        const QList<QLineEdit*> edits = ui->resultEdits();
        for (int i = 0; i < 4; ++i) {
            QString text;
            int maxLength = 0;
            if (m_device->getParamStringValue(QLatin1String(names[i]), text, &maxLength)) {
                // The limit has to be set before the text, because setText cuts to the limit in
                // force: with 32 from the constructor's run, a text of 40 characters would lose 8.
                // A reported length of 0 leaves the limit as it is.
                if (maxLength > 0)
                    edits[i]->setMaxLength(maxLength);
                edits[i]->setText(text);
            }
        }
        filled = true;
    }
    // Without a connected camera the form still gets a usable list and text limits.
    if (!filled) {
        ui->comboBox_CodeRegionMatchCriterion->addItems({"2", "3", "4"});
        for (QLineEdit* edit : ui->resultEdits())
            edit->setMaxLength(kDefaultStringLength);
    }
    ui->lineEdit_CodeRegionUserName->setEnabled(false);
    // The view works on the same records as the form, which is why its signals need to carry only
    // a region name.
    ui->imageWidget->setRegionManager(&m_model);
    const bool match = m_model.isMatchEnable();
    for (QWidget* w : ui->matchControls())
        w->setEnabled(match);
    // With matching off the details are locked here. With it on they are left to setItemInfo,
    // which goes by the region's own enable flag.
    if (!match)
        setDetailsEnabled(false);
    ui->btnGrid->setAutoDefault(false);
    // stateChanged fires only on a change, so the starting state has to be applied by hand.
    setAdvancedVisible(ui->checkBox_advanced->isChecked());
}

void RegionRoi::showEvent(QShowEvent* event)
{
    // The constructor's run had no device; this one reads the criteria and text limits from the
    // camera. The area list comes next, as showRegion needs a name from it, and an empty
    // preference picks the first region.
    initControls();
    showRegion(refreshAreaList(QString()));
    CFrameDialog::showEvent(event);
}

void RegionRoi::closeEvent(QCloseEvent* event)
{
    ui->imageWidget->close();
    CFrameDialog::closeEvent(event);
}

// Rebuilds the list and returns the name that ends up current, or an empty string when there are
// no regions.
QString RegionRoi::refreshAreaList(const QString& preferred)
{
    // clear and addItem change the current index, which would otherwise run
    // onAreaNameCurrentIndexChanged and with it camera reads.
    const QSignalBlocker block(ui->comboBox_areaName);
    QComboBox* list = ui->comboBox_areaName;
    list->clear();
    // Names are built from the count instead of the map's keys, since the map sorts as text and
    // would put Region10 before Region2.
    const int count = m_model.regions().size();
    for (int i = 1; i <= count; ++i)
        list->addItem(QStringLiteral("Region") + QString::number(i));
    const int found = preferred.isEmpty() ? -1 : list->findText(preferred);
    // With five regions "Region3" gives index 2, while an unknown "Region9" falls back to index 0.
    // An empty list gives -1.
    list->setCurrentIndex(found >= 0 ? found : (count > 0 ? 0 : -1));
    return list->currentText();
}

// Shows what the model holds and does not read the camera; a caller that wants fresh values calls
// readFromDevice first. A name not in the model leaves the form as it is.
void RegionRoi::showRegion(const QString& name)
{
    CRegionRect record;
    if (m_model.getRegion(name, record))
        setItemInfo(name, record);
}

void RegionRoi::setItemInfo(const QString& name, const CRegionRect& record)
{
    // Each setter below could otherwise set off a slot that writes the value straight back to the
    // camera.
    const FormSilence silence(ui->writers());
    const int index = ui->comboBox_areaName->findText(name);
    if (index >= 0)
        ui->comboBox_areaName->setCurrentIndex(index);
    ui->checkBox_CodeRegionEnable->setChecked(record.isEnable());
    ui->lineEdit_CodeRegionUserName->setText(record.userName());
    ui->lineEdit_CodeRegionUserName->setEnabled(false);
    ui->checkBox_CodeRegionUserNameOutput->setChecked(record.isUserNameOutputEnable());
    QSpinBox* count = ui->spinBox_CodeRegionExpectedCodeNum;
    count->setSingleStep(1);
    // This range stands when no device is set. It is assigned again after a failed query, which
    // may have changed the variables.
    int64_t maximum = 10, minimum = 1;
    if (m_device && !m_device->getParamIntMaxMin("CodeRegionExpectedNum", maximum, minimum)) {
        maximum = 10;
        minimum = 1;
        LogPrint(PELLOR_LEVEL_ERROR, kSource, __LINE__, "RegionRoi::setItemInfo",
                 "[ERROR] getParamIntMaxMin CodeRegionExpectedNum fail.");
    }
    // Limited to the int range before the cast: 5000000000 becomes 2147483647 instead of a wrapped
    // number. The range comes before the value because setValue clamps, so 15 would show as 10
    // under an old range of 1 to 10.
    count->setRange(int(qBound<int64_t>(INT_MIN, minimum, INT_MAX)), int(qBound<int64_t>(INT_MIN, maximum, INT_MAX)));
    count->setValue(record.expectCodeCount());
    // The corner boxes clamp to the ranges set by setImage, so the picture has to be set before a
    // region is shown.
    ui->spinBox_CodeRegionLeftTopX->setValue(record.left());
    ui->spinBox_CodeRegionLeftTopY->setValue(record.top());
    ui->spinBox_CodeRegionRightBottomX->setValue(record.right());
    ui->spinBox_CodeRegionRightBottomY->setValue(record.bottom());
    ui->lineEdit_CodeRegionNoReadString->setText(record.noReadString());
    ui->lineEdit_CodeRegionOverReadString->setText(record.overReadString());
    ui->lineEdit_CodeRegionPartialReadString->setText(record.partialReadString());
    ui->lineEdit_CodeRegionGoodReadString->setText(record.goodReadString());
    // With matching off the details stay locked, whatever the region's flag says.
    if (m_model.isMatchEnable())
        setDetailsEnabled(record.isEnable());
    // Keeps the view's highlighted region in step with the form; the view is not among the
    // silenced objects.
    ui->imageWidget->setCurrentRegion(name);
}

// The left and top boxes end one pixel before the right and bottom ones: a picture 1280 wide gives
// 0 to 1278 and 0 to 1279, so a right edge still fits beside the largest left one.
void RegionRoi::setCornerRanges(int width, int height)
{
    const struct {
        QSpinBox* box;
        int maximum;
    } ranges[] = {{ui->spinBox_CodeRegionLeftTopX, width - 2},
                  {ui->spinBox_CodeRegionLeftTopY, height - 2},
                  {ui->spinBox_CodeRegionRightBottomX, width - 1},
                  {ui->spinBox_CodeRegionRightBottomY, height - 1}};
    for (const auto& r : ranges) {
        const QSignalBlocker block(r.box);
        // For a picture 1 pixel wide the left maximum would be -1, hence the floor at 0.
        r.box->setRange(0, qMax(0, r.maximum));
        r.box->setToolTip(QStringLiteral("Max:%1").arg(r.maximum));
    }
}

void RegionRoi::setAdvancedVisible(bool visible)
{
    for (QWidget* w : ui->advancedRows())
        w->setVisible(visible);
}

void RegionRoi::setDetailsEnabled(bool enabled)
{
    for (QWidget* w : ui->details())
        w->setEnabled(enabled);
}

QString RegionRoi::currentName() const { return ui->comboBox_areaName->currentText(); }

// The gate for camera writes from the form. It returns null when the list is empty or the camera
// did not take the selection, so a caller with a record may write at once. The pointer leads into
// the model's map and is valid until the next load.
CRegionRect* RegionRoi::selectedCurrent()
{
    const QString name = currentName();
    if (name.isEmpty())
        return nullptr;
    m_model.selectRegion(name);
    if (m_model.currentSelector() != name)
        return nullptr;
    return m_model.region(name);
}

void RegionRoi::showLimitMessage()
{
    showMessageBox(tr("Fail to add region, over Limit!"), this, tavrin::MsgOk, tavrin::MsgCritical);
}

// Turns a free region into a used one: select, read, name, enable, then write the rectangle.
// Returns false, with nothing written to the region, if it could not be selected.
bool RegionRoi::addRegion(const QString& name, const QString& userName, const QRectF& rect)
{
    m_model.selectRegion(name);
    CRegionRect* record = m_model.currentSelector() == name ? m_model.region(name) : nullptr;
    if (!record)
        return false;
    // The camera's own edges of the free region decide the safe write order.
    record->readFromDevice();
    record->setCodeRegionUserNameApy(userName);
    record->setCodeRegionEnableApy(true);
    // Has to follow readFromDevice, which would overwrite the new rectangle with the camera's old
    // one.
    record->setRect(rect);
    record->setRectApy();
    return true;
}

// Returns the name of the region now holding the rectangle. The string is null if all regions are
// in use, the name dialog was not confirmed or the camera did not take the selection.
QString RegionRoi::addNewRect(QRectF rect)
{
    const QString name = m_model.nextFreeRegion();
    if (name.isEmpty()) {
        showLimitMessage();
        return QString();
    }
    QString userName;
    SetRegionName dialog(tr("Set Region Name"), &userName, m_parentPage);
    // 1 is QDialog::Accepted; any other result leaves the camera untouched, as nothing has been
    // written yet.
    if (tavrin::execModal(&dialog) != 1)
        return QString();
    if (!addRegion(name, userName, rect))
        return QString();
    refreshAreaList(name);
    showRegion(name);
    return name;
}

void RegionRoi::addNewGridRect(QList<QRectF> rects)
{
    for (const QRectF& rect : rects) {
        // Looked up anew in each round, because addRegion has just enabled the last one. With 8
        // regions of which 6 are in use, a grid of 4 adds two, shows the message once and drops
        // the other two; those added stay.
        const QString name = m_model.nextFreeRegion();
        if (name.isEmpty()) {
            showLimitMessage();
            return;
        }
        // Grid regions take the selector name as their user name, so the user is not asked for
        // each cell.
        if (!addRegion(name, name, rect))
            return;
        refreshAreaList(name);
        showRegion(name);
    }
}

// Deleting means disabling: the record stays in the model and the list keeps its length, and
// nextFreeRegion can offer the region again.
void RegionRoi::delRect(QString selectorName)
{
    m_model.selectRegion(selectorName);
    CRegionRect* record = m_model.currentSelector() == selectorName ? m_model.region(selectorName) : nullptr;
    if (record)
        record->setCodeRegionEnableApy(false);
    refreshAreaList(selectorName);
    showRegion(selectorName);
}

void RegionRoi::resizeRect(QString selectorName) { moveRect(selectorName); }

// The signal brings only the name, so the new rectangle must already be in the shared record; this
// slot sends it to the camera.
void RegionRoi::moveRect(QString selectorName)
{
    m_model.selectRegion(selectorName);
    // If the camera is still on another region nothing is written, since the rectangle would land
    // there.
    CRegionRect* record = m_model.currentSelector() == selectorName ? m_model.region(selectorName) : nullptr;
    if (record)
        record->setRectApy();
    refreshAreaList(selectorName);
    showRegion(selectorName);
}

void RegionRoi::selectRect(QString selectorName)
{
    // The camera is on this region already, so the stored values are shown without another read.
    if (selectorName == m_model.currentSelector()) {
        refreshAreaList(selectorName);
        showRegion(selectorName);
        return;
    }
    m_model.selectRegion(selectorName);
    if (m_model.currentSelector() == selectorName)
        if (CRegionRect* record = m_model.region(selectorName))
            record->readFromDevice();
    refreshAreaList(selectorName);
    showRegion(selectorName);
}

void RegionRoi::setGridEnable()
{
    // The limit is the number of all records, those in use included; addNewGridRect stops if too
    // few are free.
    m_gridDialog->setMaxRegionCount(m_model.regions().size());
    // The grid size reaches the view through sigGridConf; confirming the dialog only switches the
    // view to grid mode.
    if (tavrin::execModal(m_gridDialog) == QDialog::Accepted)
        ui->imageWidget->setGridMode(true);
}

void RegionRoi::pressed()
{
    // Only an enabled region can be renamed.
    if (!ui->checkBox_CodeRegionEnable->isChecked() || currentName().isEmpty())
        return;
    // Passed by pointer: the dialog starts from the present name and leaves the new one here.
    QString userName = ui->lineEdit_CodeRegionUserName->text();
    SetRegionName dialog(tr("Set Region Name"), &userName, m_parentPage);
    if (tavrin::execModal(&dialog) != 1)
        return;
    // The current region itself, not the first one that carries the same name.
    if (CRegionRect* record = selectedCurrent())
        record->setCodeRegionUserNameApy(userName);
    const QString name = refreshAreaList(currentName());
    showRegion(name);
    ui->imageWidget->update();
}

void RegionRoi::onAreaNameCurrentIndexChanged(int index)
{
    // The index is -1 when the list has no current entry, and then there is no region to select.
    if (index < 0)
        return;
    const QString name = currentName();
    // Fetches the region's values from the camera before they are shown. If it cannot be selected,
    // the stored ones are shown instead.
    if (CRegionRect* record = selectedCurrent())
        record->readFromDevice();
    showRegion(name);
    ui->imageWidget->setCurrentRegion(name);
}

void RegionRoi::onCodeRegionEnableStateChanged(int state)
{
    // Selected before either branch, as both write the enable flag to the camera's current region.
    CRegionRect* record = selectedCurrent();
    if (state == Qt::Checked) {
        setDetailsEnabled(true);
        if (record) {
            record->setCodeRegionEnableApy(true);
            // loadFromDevice skips the details of disabled regions, so they may be read here for
            // the first time; showRegion then replaces what the form showed.
            record->readFromDevice();
            showRegion(currentName());
        }
    } else {
        setDetailsEnabled(false);
        if (record)
            record->setCodeRegionEnableApy(false);
    }
    // The view draws from the same records and is not told of this change otherwise.
    ui->imageWidget->update();
}

void RegionRoi::onCodeRegionEnableOutStateChanged(int state)
{
    if (CRegionRect* record = selectedCurrent())
        record->setCodeRegionUserNameOutputEnableApy(state == Qt::Checked);
}

void RegionRoi::onExpectCodeNumValueChanged(int value)
{
    CRegionRect* record = m_model.region(currentName());
    // Checked on the stored record first, so that a disabled region does not move the camera's
    // selector.
    if (!record || !record->isEnable())
        return;
    // Reassigned to the selected record, or to null when the camera refused the selection.
    if ((record = selectedCurrent())) {
        qCDebug(lcTavrinDebug) << "CRegionRect setExpectCodeCountApy" << record->selectorName();
        record->setExpectCodeCountApy(value);
    }
}

void RegionRoi::onNoReadEditingFinished()
{
    CRegionRect* record = m_model.region(currentName());
    // The order of the tests matters: selectedCurrent moves the camera's selector and is reached
    // only for an enabled region. Text that has not changed is then dropped by writeString.
    if (record && record->isEnable() && (record = selectedCurrent()))
        record->setCodeRegionNoReadStringApy(ui->lineEdit_CodeRegionNoReadString->text());
}

void RegionRoi::onGoodReadEditingFinished()
{
    CRegionRect* record = m_model.region(currentName());
    if (record && record->isEnable() && (record = selectedCurrent()))
        record->setCodeRegionGoodReadStringApy(ui->lineEdit_CodeRegionGoodReadString->text());
}

void RegionRoi::onPartialReadEditingFinished()
{
    CRegionRect* record = m_model.region(currentName());
    if (record && record->isEnable() && (record = selectedCurrent()))
        record->setCodeRegionPartialReadStringApy(ui->lineEdit_CodeRegionPartialReadString->text());
}

void RegionRoi::onOverReadEditingFinished()
{
    CRegionRect* record = m_model.region(currentName());
    if (record && record->isEnable() && (record = selectedCurrent()))
        record->setCodeRegionOverReadStringApy(ui->lineEdit_CodeRegionOverReadString->text());
}

// Puts the stored value back before the message opens. If the box loses the focus to the message
// and reports editingFinished again, the slot finds the value equal to the record's and returns.
// The inner scope ends the signal block before the message runs its own loop.
void RegionRoi::cornerRefused(QSpinBox* box, int shown)
{
    {
        const QSignalBlocker block(box);
        box->setValue(shown);
    }
    showMessageBox(tr("Failed to set property value, please check!"), window(), tavrin::MsgOk, tavrin::MsgCritical);
}

void RegionRoi::onCodeRegionLeftTopXEditingFinished()
{
    CRegionRect* record = m_model.region(currentName());
    if (!record)
        return;
    const int v = ui->spinBox_CodeRegionLeftTopX->value();
    // Leaving the box without an edit also ends here, so it costs no camera write.
    if (v == record->left())
        return;
    // At least one pixel has to remain: with the right edge at 60, 59 is accepted, while 60 is
    // refused and the old left value comes back.
    if (v > record->right() - 1)
        return cornerRefused(ui->spinBox_CodeRegionLeftTopX, record->left());
    // Selected only after the checks, so a refused value does not touch the camera.
    if ((record = selectedCurrent()))
        record->setLeftApy(v);
    ui->imageWidget->update();
}

void RegionRoi::onCodeRegionLeftTopYEditingFinished()
{
    CRegionRect* record = m_model.region(currentName());
    if (!record)
        return;
    const int v = ui->spinBox_CodeRegionLeftTopY->value();
    if (v == record->top())
        return;
    // The same rule downwards: with the bottom at 40, the largest top accepted is 39.
    if (v > record->bottom() - 1)
        return cornerRefused(ui->spinBox_CodeRegionLeftTopY, record->top());
    if ((record = selectedCurrent()))
        record->setTopApy(v);
    ui->imageWidget->update();
}

void RegionRoi::onCodeRegionRightBottomXEditingFinished()
{
    CRegionRect* record = m_model.region(currentName());
    if (!record)
        return;
    const int v = ui->spinBox_CodeRegionRightBottomX->value();
    if (v == record->right())
        return;
    // The mirror of the left check: with the left edge at 10, 11 is the smallest right edge
    // accepted.
    if (v < record->left() + 1)
        return cornerRefused(ui->spinBox_CodeRegionRightBottomX, record->right());
    if ((record = selectedCurrent()))
        record->setRightApy(v);
    ui->imageWidget->update();
}

void RegionRoi::onCodeRegionRightBottomYEditingFinished()
{
    CRegionRect* record = m_model.region(currentName());
    if (!record)
        return;
    const int v = ui->spinBox_CodeRegionRightBottomY->value();
    if (v == record->bottom())
        return;
    // With the top at 5, a bottom of 6 is accepted and 5 is refused.
    if (v < record->top() + 1)
        return cornerRefused(ui->spinBox_CodeRegionRightBottomY, record->bottom());
    if ((record = selectedCurrent()))
        record->setBottomApy(v);
    ui->imageWidget->update();
}

void RegionRoi::onCodeRegionLeftTopXValueChanged(int value)
{
    if (CRegionRect* record = selectedCurrent())
        record->setLeftApy(value);
    ui->imageWidget->update();
}

void RegionRoi::onCodeRegionLeftTopYValueChanged(int value)
{
    if (CRegionRect* record = selectedCurrent())
        record->setTopApy(value);
    ui->imageWidget->update();
}

void RegionRoi::onCodeRegionRightBottomXValueChanged(int value)
{
    if (CRegionRect* record = selectedCurrent())
        record->setRightApy(value);
    ui->imageWidget->update();
}

void RegionRoi::onCodeRegionRightBottomYValueChanged(int value)
{
    if (CRegionRect* record = selectedCurrent())
        record->setBottomApy(value);
    ui->imageWidget->update();
}

void RegionRoi::onCodeRegionMatchCriterionChanged(int index)
{
    // An index of -1 means the list has no current entry. The criterion is held by the model for
    // the camera as a whole, so no region is selected first.
    if (index >= 0)
        m_model.setCodeRegionMatchCriterionApy(ui->comboBox_CodeRegionMatchCriterion->currentText());
}

// Affects the form only; hidden inputs keep their values and nothing is sent to the camera.
void RegionRoi::onCheckBoxAdvancedStateChanged(int state) { setAdvancedVisible(state == Qt::Checked); }
