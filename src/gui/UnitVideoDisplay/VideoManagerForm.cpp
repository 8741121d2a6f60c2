// Video area: its form, the display and layout menus and what they set, the top bar, full
// screen, texts, and the calls of the main window that reach the panes and the history.
#include "UnitVideoDisplay/VideoManagerForm.h"

#include "UnitVideoDisplay/MultiVideoForm.h"
#include "UnitVideoDisplay/VideoForm.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/SaveNotice.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Services/ConfigLockDlg.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UnitDeviceList/ChooseDeviceDialog.h"
#include "UnitHistoryWidget/HistoryWidget.h"

#include "Pellor.h"
#include "QtHybridFrame.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>

namespace {

// The position matters as well as the value: the layout menu is filled in this order, and the tool
// tips and OnLayoutChanged() use the same index. Index 2, for example, is 4 panes with the tip
// "4-Window".
const int kLayoutCounts[5] = {1, 2, 4, 9, 16};

QString fontTags(const QString& text) { return QStringLiteral("<font size='8'>") + text + QStringLiteral("</font>"); }

QToolButton* toolButton(QWidget* parent, const char* name, bool checkable = false)
{
    auto* b = new QToolButton(parent);
    // connectSlotsByName() finds the buttons by this name, so renaming one can cut it off from its
    // on_..._clicked slot.
    b->setObjectName(QLatin1String(name));
    b->setCheckable(checkable);
    b->setText(QString());
    return b;
}

QFrame* verticalLine(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFixedSize(1, 35);
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet(QStringLiteral("background-color: rgba(77, 78, 78, 0.6);"));
    return line;
}

void addGap(QHBoxLayout* layout, int width)
{
    // Only the width is fixed; the 20 is a height hint that lets the layout decide.
    layout->addItem(new QSpacerItem(width, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

} // namespace

// The form and the menus are built first, because the connections below use their pointers. The
// observer is attached to the device manager after that, so messages find a finished form. The
// list names the messages this observer asks for.
CVideoManagerForm::CVideoManagerForm(QWidget* parent)
    : QWidget(parent),
      CObserver(QStringLiteral("CVideoManagerForm"),
                messageSet({EN_MSG_OPEN_BEGIN, EN_MSG_CONNECTED, EN_MSG_CONNECT_FAILED, EN_MSG_CLOSE_BEGIN,
                            EN_MSG_DISCONNECTED, EN_MSG_CLOSED_OFFLINE, EN_MSG_STREAM_STARTED, EN_MSG_STREAM_STOPPED,
                            EN_MSG_CHANNEL_EVENT, EN_MSG_ALG_RESULT, EN_MSG_PARAM_UPDATE})),
      m_ui(new Form)
{
    m_gradeParamNames << QStringLiteral("CodeQualityOKGrade") << QStringLiteral("ISO15416OKGrade")
                      << QStringLiteral("ISO15415OKGrade") << QStringLiteral("ISO29158OKGrade");
    buildForm();
    // setChecked() has no effect on a button that is not checkable, and on_btnFullScreen_clicked()
    // relies on it.
    m_ui->btnFullScreen->setCheckable(true);
    m_ui->btnRealStream->setCheckable(true);
    // Of 160 extra pixels in height, about 150 go to the video part and 10 to the history.
    m_ui->splitter->setStretchFactor(0, 15);
    m_ui->splitter->setStretchFactor(1, 1);
    buildMenus();

    CConfiguration* config = CConfiguration::instance();
    connect(m_ui->btn_One, &QToolButton::triggered, this, &CVideoManagerForm::onLayoutBtnClicked);
    connect(m_chunkDataAction, &QAction::triggered, this, &CVideoManagerForm::onActionDisplayChunkData);
    connect(m_textAction, &QAction::triggered, this, &CVideoManagerForm::onActionDisplayTxt);
    connect(m_crosshairAction, &QAction::triggered, this, &CVideoManagerForm::onActionDisplayCrosshair);
    connect(m_crosshairColorAction, &QAction::triggered, this, &CVideoManagerForm::onActionCrosshairColorConfig);
    // Queued even though sender and receiver are the same object: the slot runs later from this
    // object's event loop, also when the signal is emitted in another thread.
    connect(this, &CVideoManagerForm::update_receive, this, &CVideoManagerForm::OnUpdateReceive, Qt::QueuedConnection);
    // With an interval of 0 the timer fires once when control returns to the event loop, so
    // several starts before that lead to a single drainMessages() call.
    m_drainTimer.setSingleShot(true);
    m_drainTimer.setInterval(0);
    connect(&m_drainTimer, &QTimer::timeout, this, &CVideoManagerForm::drainMessages);
    connect(m_ui->videoGridForm, &CMultiVideoForm::layout_changed, this, &CVideoManagerForm::OnLayoutChanged);
    // The record button follows the pane: a refused or self-stopped recording unticks it.
    connect(m_ui->videoGridForm, &CMultiVideoForm::recordChanged, this, [this](CRvDevicePtr device, bool on) {
        // A pane without a device can report too; there is nothing to store the state under.
        if (!device)
            return;
        // Remembered for each device that reports, but only the current one moves the button.
        // setChecked() does not emit clicked(), so following the pane does not count as a new
        // click.
        m_recordStates[device] = on;
        if (device == m_currentDevice)
            m_ui->btnImageSave->setChecked(on);
    });
    connect(m_ui->videoGridForm, &CMultiVideoForm::sendSaveImageInfo, m_ui->historyWidget,
            &CHistoryWidget::slotSaveImageInfo);
    connect(this, &CVideoManagerForm::singalDeviceConnect, m_ui->videoGridForm, &CMultiVideoForm::signalDeviceConnected);
    connect(m_ui->btnTriggerOnce, &QToolButton::clicked, m_ui->videoGridForm, &CMultiVideoForm::singalOneTriggerClicked);
    connect(m_ui->videoGridForm, &CMultiVideoForm::select_device, this, &CVideoManagerForm::select_device);
    // These two slot names do not have the on_object_signal form that connectSlotsByName() looks
    // for, so they are connected by hand.
    connect(m_ui->btnMultiDevice, &QPushButton::clicked, this, &CVideoManagerForm::on_btnChooseDeviceConfigClicked);
    connect(m_ui->btnSingleDevice, &QPushButton::clicked, this, &CVideoManagerForm::on_btnChooseModeConfigClicked);
    connect(config, &CConfiguration::signalConfigLockChanged, this, &CVideoManagerForm::onConfigLockStatusChanged);
    CDeviceManager::instance()->attach(this);

    // The signal connected above tells of changes only, so the state at start is applied here.
    onConfigLockStatusChanged(config->configLock);

    m_ui->btnMultiDevice->hide();
    m_ui->videoControlForm->show();
    // isVisible() would be false for everything until the window is shown. isVisibleTo() answers
    // whether the tools would appear with this form; buildMenus() has hidden them, so the result
    // here is false.
    setImageToolsVisible(m_ui->wg_VideoControl->isVisibleTo(this));
    m_ui->widget->show();
    m_ui->btnRealStream->hide();
    m_ui->btnTriggerOnce->hide();
    m_ui->btn_One->show();
    updateAcquisitionButtons();
    m_ui->videoGridForm->changeModel(0);
    m_ui->historyWidget->changeModel(WORK_MODEL_NORMAL);
    // Menus and buttons were created with empty texts; this gives them their first ones.
    retranslateUi();
}

CVideoManagerForm::~CVideoManagerForm()
{
    // Detached first, so that no message reaches the form while its parts are being deleted.
    CDeviceManager::detachIfAlive(this);
    // The menus were created without a parent, and setMenu() does not take ownership, so they are
    // deleted here.
    delete m_layoutMenu;
    delete m_displayMenu;
    // Frees only the struct of pointers. The widgets are children of this form and are deleted by
    // the QWidget destructor afterwards.
    delete m_ui;
}

// A vertical splitter holds the video part above the history. The video part is a grid of three
// rows: the configuration buttons, the panes and the control bar. Texts are left empty for
// retranslateUi(), and menus are added by buildMenus().
void CVideoManagerForm::buildForm()
{
    Form& f = *m_ui;
    setObjectName(QStringLiteral("CVideoManagerForm"));
    resize(1171, 609);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::NoFocus);
    f.gridLayout = new QGridLayout(this);
    f.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    f.gridLayout->setSpacing(0);
    f.gridLayout->setContentsMargins(0, 0, 0, 0);

    f.splitter = new QSplitter(Qt::Vertical, this);
    f.splitter->setObjectName(QStringLiteral("splitter"));
    // The parts take their new size only when the handle is released, so the panes are not resized
    // at each step of a drag.
    f.splitter->setOpaqueResize(false);
    // Neither part can be dragged down to nothing.
    f.splitter->setChildrenCollapsible(false);

    f.multiVideoWidget = new QWidget(f.splitter);
    f.multiVideoWidget->setObjectName(QStringLiteral("multiVideoWidget"));
    f.multiVideoWidget->setMouseTracking(true);
    f.gridLayout_2 = new QGridLayout(f.multiVideoWidget);
    f.gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    f.gridLayout_2->setSpacing(0);
    f.gridLayout_2->setContentsMargins(0, 0, 0, 0);

    f.widget = new QWidget(f.multiVideoWidget);
    f.widget->setObjectName(QStringLiteral("widget"));
    f.horizontalLayout_4 = new QHBoxLayout(f.widget);
    f.horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    f.horizontalLayout_4->setSpacing(9);
    // Left, top and bottom are set, while the right margin keeps the value the layout already has.
    f.horizontalLayout_4->setContentsMargins(13, 6, f.horizontalLayout_4->contentsMargins().right(), 6);
    f.btnSingleDevice = new QPushButton(f.widget);
    f.btnSingleDevice->setObjectName(QStringLiteral("btnSingleDevice"));
    f.horizontalLayout_4->addWidget(f.btnSingleDevice);
    f.btnMultiDevice = new QPushButton(f.widget);
    f.btnMultiDevice->setObjectName(QStringLiteral("btnMultiDevice"));
    f.horizontalLayout_4->addWidget(f.btnMultiDevice);
    // Takes the spare width and keeps the two buttons at the left.
    f.horizontalLayout_4->addItem(new QSpacerItem(500, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f.gridLayout_2->addWidget(f.widget, 0, 0);

    // Has no parent yet; the grid takes it over in addLayout() below.
    f.horizontalLayout = new QHBoxLayout;
    f.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    f.horizontalLayout->setSpacing(0);
    f.videoGridForm = new CMultiVideoForm(f.multiVideoWidget);
    f.videoGridForm->setObjectName(QStringLiteral("videoGridForm"));
    f.videoGridForm->setMouseTracking(true);
    f.horizontalLayout->addWidget(f.videoGridForm);
    f.gridLayout_2->addLayout(f.horizontalLayout, 1, 0);

    f.videoControlForm = new QWidget(f.multiVideoWidget);
    f.videoControlForm->setObjectName(QStringLiteral("videoControlForm"));
    f.videoControlForm->setFixedHeight(46);
    f.horizontalLayout_3 = new QHBoxLayout(f.videoControlForm);
    f.horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    f.horizontalLayout_3->setSpacing(0);
    f.horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    QWidget* bar = f.videoControlForm;
    QHBoxLayout* row = f.horizontalLayout_3;
    addGap(row, 13);
    // The assignment inside the call stores the button in the form struct and adds it to the row
    // in one step. The order of these calls is the order on the bar.
    row->addWidget(f.btnStartPlay = toolButton(bar, "btnStartPlay"));
    row->addWidget(f.btnStopPlay = toolButton(bar, "btnStopPlay"));
    addGap(row, 13);
    row->addWidget(f.btnRealStream = toolButton(bar, "btnRealStream"));
    addGap(row, 20);
    row->addWidget(f.btnTriggerOnce = toolButton(bar, "btnTriggerOnce"));
    addGap(row, 30);
    row->addWidget(f.line_3 = verticalLine(bar, "line_3"));
    addGap(row, 13);
    row->addWidget(f.btnSnap = toolButton(bar, "btnSnap"));
    addGap(row, 13);
    row->addWidget(f.btnImageSave = toolButton(bar, "btnImageSave", true));
    addGap(row, 13);
    row->addWidget(f.line_4 = verticalLine(bar, "line_4"));
    addGap(row, 13);
    row->addWidget(f.btn_One = toolButton(bar, "btn_One"));
    addGap(row, 13);
    // The image tools sit in a container of their own, so that they can be shown or hidden
    // together.
    f.wg_VideoControl = new QWidget(bar);
    f.wg_VideoControl->setObjectName(QStringLiteral("wg_VideoControl"));
    f.wg_VideoControl->setMinimumWidth(50);
    f.horizontalLayout_2 = new QHBoxLayout(f.wg_VideoControl);
    f.horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    f.horizontalLayout_2->setSpacing(6);
    f.horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    QWidget* tools = f.wg_VideoControl;
    f.horizontalLayout_2->addWidget(f.btnZoomIn = toolButton(tools, "btnZoomIn", true));
    f.horizontalLayout_2->addWidget(f.btnZoomOut = toolButton(tools, "btnZoomOut", true));
    f.horizontalLayout_2->addWidget(f.btnZoom100 = toolButton(tools, "btnZoom100", true));
    f.horizontalLayout_2->addWidget(f.btnZoomFit = toolButton(tools, "btnZoomFit", true));
    f.horizontalLayout_2->addWidget(f.btnGotoCenter = toolButton(tools, "btnGotoCenter", true));
    f.horizontalLayout_2->addWidget(f.btnReverseX = toolButton(tools, "btnReverseX", true));
    f.horizontalLayout_2->addWidget(f.btnReverseY = toolButton(tools, "btnReverseY", true));
    f.horizontalLayout_2->addWidget(f.btnLockRectMove = toolButton(tools, "btnLockRectMove", true));
    row->addWidget(tools);
    f.btnAnalogTrigger = toolButton(bar, "btnAnalogTrigger");
    f.btnAnalogTrigger->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->addWidget(f.btnAnalogTrigger);
    // Splits the bar: what was added before stays left, what follows moves to the right edge.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f.btnVideoControl = new QCheckBox(bar);
    f.btnVideoControl->setObjectName(QStringLiteral("btnVideoControl"));
    f.btnVideoControl->setMinimumWidth(20);
    row->addWidget(f.btnVideoControl);
    addGap(row, 13);
    row->addWidget(f.btnShowMenu = toolButton(bar, "btnShowMenu", true));
    addGap(row, 13);
    f.btnFullScreen = new QPushButton(bar);
    f.btnFullScreen->setObjectName(QStringLiteral("btnFullScreen"));
    row->addWidget(f.btnFullScreen);
    addGap(row, 13);
    f.gridLayout_2->addWidget(f.videoControlForm, 2, 0);

    // The video part must be index 0 and the history index 1, because the constructor sets the
    // stretch factors by index.
    f.splitter->addWidget(f.multiVideoWidget);
    f.historyWidget = new CHistoryWidget(f.splitter);
    f.historyWidget->setObjectName(QStringLiteral("historyWidget"));
    f.splitter->addWidget(f.historyWidget);
    f.gridLayout->addWidget(f.splitter, 0, 0);
    // Has to come after all named widgets exist, since it searches the children by object name. It
    // is what connects on_btnFullScreen_clicked().
    QMetaObject::connectSlotsByName(this);
}

// Creates both menus and ticks their entries from the configuration. Ticking with setChecked()
// does not emit triggered(), so building the menus does not run the slots that save the options.
void CVideoManagerForm::buildMenus()
{
    CConfiguration* config = CConfiguration::instance();
    m_displayMenu = new QMenu;
    m_displayMenu->setObjectName(QStringLiteral("displayMenu"));
    m_rateMenu = m_displayMenu->addMenu(QString());
    // An action group is exclusive by default: ticking one rate clears the others, and one signal
    // serves the whole group.
    auto* rateGroup = new QActionGroup(m_rateMenu);
    // The number stored with each entry is what the slots read back, so they do not depend on the
    // translated text.
    auto makeChoice = [](QMenu* menu, QActionGroup* group, int data) {
        QAction* a = menu->addAction(QString());
        a->setCheckable(true);
        a->setData(data);
        group->addAction(a);
        return a;
    };
    m_rateDisabled = makeChoice(m_rateMenu, rateGroup, 0);
    m_rate30 = makeChoice(m_rateMenu, rateGroup, 30);
    m_rate60 = makeChoice(m_rateMenu, rateGroup, 60);
    connect(rateGroup, &QActionGroup::triggered, this, &CVideoManagerForm::onActionDisplay);
    // Any rate other than 30 or 60 ticks "Disabled".
    const int rate = config->displayRate();
    (rate == 30 ? m_rate30 : rate == 60 ? m_rate60 : m_rateDisabled)->setChecked(true);

    m_ui->btnAnalogTrigger->hide();
    m_ui->wg_VideoControl->hide();
    setImageToolsEnabled(false);

    m_bayerMenu = m_displayMenu->addMenu(QString());
    auto* bayerGroup = new QActionGroup(m_bayerMenu);
    m_bayerNearest = makeChoice(m_bayerMenu, bayerGroup, int(EBayerNearestNeighbor));
    m_bayerBilinear = makeChoice(m_bayerMenu, bayerGroup, int(EBayerBilinear));
    m_bayerEdge = makeChoice(m_bayerMenu, bayerGroup, int(EBayerEdgeSensing));
    connect(bayerGroup, &QActionGroup::triggered, this, &CVideoManagerForm::onActionBayerDemosaicing);
    // 2 ticks edge sensing and 0 nearest neighbour; anything else counts as bilinear. A stored 7
    // therefore ticks bilinear and passes 1 to the frame class, while the stored value stays 7.
    const int bayer = config->bayerDemosaicMethod;
    (bayer == 2 ? m_bayerEdge : bayer == 0 ? m_bayerNearest : m_bayerBilinear)->setChecked(true);
    CQtHybridFrame::setBayerDemosaic(EBayerDemosaic(bayer == 2 || bayer == 0 ? bayer : 1));

    m_chunkDataAction = m_displayMenu->addAction(QString());
    m_chunkDataAction->setCheckable(true);
    m_chunkDataAction->setChecked(config->displayChunkDataEnable);
    m_textAction = m_displayMenu->addAction(QString());
    m_textAction->setCheckable(true);
    m_textAction->setChecked(config->displayText);
    // Passes the stored setting on to the panes, since ticking the entry does not do so.
    m_ui->videoGridForm->setTextEnabled(config->displayText);
    m_crosshairAction = m_displayMenu->addAction(QString());
    m_crosshairAction->setCheckable(true);
    m_crosshairAction->setChecked(config->isShowCrosshair);
    m_crosshairColorAction = m_displayMenu->addAction(QString());
    m_ui->btnShowMenu->setMenu(m_displayMenu);
    // The menu opens as soon as the button is pressed, and the button has no action of its own.
    m_ui->btnShowMenu->setPopupMode(QToolButton::InstantPopup);

    m_layoutMenu = new QMenu;
    m_layoutMenu->setObjectName(QStringLiteral("layoutMenu"));
    for (int count : kLayoutCounts) {
        // The entry's text is the plain number. onLayoutBtnClicked() compares it with the table,
        // so it must not be translated or decorated.
        QAction* a = m_layoutMenu->addAction(QIcon(layoutIcon(count)), QString::number(count));
        a->setObjectName(QStringLiteral("layout%1").arg(count));
    }
    m_ui->btn_One->setMenu(m_layoutMenu);
    m_ui->btn_One->setPopupMode(QToolButton::InstantPopup);
    // The bar starts with the icon for one pane.
    m_ui->btn_One->setIcon(barLayoutIcon(1));
    m_ui->btn_One->setIconSize(QSize(30, 30));
}

QString CVideoManagerForm::layoutIcon(int count) const
{
    // A count of 4 gives "Btn_Video_Scrn4_Hover.png". The path is relative, so it is resolved
    // against the current working directory.
    return QStringLiteral("Skins/Default/LumoIco/Btn_Video_Scrn%1_Hover.png").arg(count);
}

QIcon CVideoManagerForm::barLayoutIcon(int count) const
{
    // On the bar the glyph has the bar's colour, like the buttons beside it; pointed at, the menu's.
    QIcon icon(QStringLiteral("Skins/Default/LumoIco/Btn_Video_Scrn%1.png").arg(count));
    icon.addFile(layoutIcon(count), QSize(), QIcon::Active);
    return icon;
}

QList<QAction*> CVideoManagerForm::rateActions() const { return {m_rateDisabled, m_rate30, m_rate60}; }
QList<QAction*> CVideoManagerForm::bayerActions() const { return {m_bayerNearest, m_bayerBilinear, m_bayerEdge}; }

CRvDevicePtr CVideoManagerForm::currentDevice() const { return m_currentDevice; }

// ---------------------------------------------------------------------------
// Calls of the main window

void CVideoManagerForm::maximizeSelectedPane()
{
    CMultiVideoForm* grid = m_ui->videoGridForm;
    const int id = grid->selected();
    // A single pane needs no maximizing. The range check keeps the index within the 16 panes of
    // the largest layout, 0 to 15, and a negative index is turned away too.
    if (grid->paneCount() == 1 || id < 0 || id > 15)
        return;
    grid->pane(id)->onMaximizeRestoreClicked(true);
}

void CVideoManagerForm::clearTuneList()
{
    m_ui->historyWidget->clearTuneList();
}

// ---------------------------------------------------------------------------
// Slots

void CVideoManagerForm::onCompleteTraining(QString command)
{
    // Other commands leave the tune list as it is.
    if (command == QLatin1String("AutoTune"))
        m_ui->historyWidget->onUpdateTuneList();
}

void CVideoManagerForm::onConfigLockStatusChanged(bool locked)
{
    QPushButton* b = m_ui->btnSingleDevice;
    b->setProperty("Locked", locked ? 1 : 0);
    // A style sheet evaluates property selectors when a widget is polished, so changing "Locked"
    // alone would not change the look. Removing and applying the style again makes the new value
    // count.
    b->style()->unpolish(b);
    b->style()->polish(b);
}

void CVideoManagerForm::onLayoutBtnClicked(QAction* action)
{
    if (!action)
        return;
    // The tips are in the order of kLayoutCounts. QT_TR_NOOP only marks them for translation; tr()
    // below looks them up when a layout is chosen.
    static const char* const tips[5] = {QT_TR_NOOP("1-Window"), QT_TR_NOOP("2-Window"), QT_TR_NOOP("4-Window"),
                                        QT_TR_NOOP("9-Window"), QT_TR_NOOP("16-Window")};
    const QString text = action->text();
    for (int i = 0; i < 5; ++i) {
        // An action whose text matches no count falls through the loop and changes nothing.
        if (text != QString::number(kLayoutCounts[i]))
            continue;
        m_ui->videoGridForm->setPaneLayout(kLayoutCounts[i], false);
        m_ui->btn_One->setIcon(barLayoutIcon(kLayoutCounts[i]));
        m_ui->btn_One->setToolTip(tr(tips[i]));
        return;
    }
}

// Brings the menu side in line when the grid reports a new layout: the entry with the same count
// is handled as if it had been picked, which sets the icon and the tip. A count outside the table,
// such as 3, is ignored.
void CVideoManagerForm::OnLayoutChanged()
{
    const int count = m_ui->videoGridForm->paneCount();
    const QList<QAction*> actions = m_layoutMenu->actions();
    for (int i = 0; i < 5; ++i) {
        if (kLayoutCounts[i] != count || i >= actions.size())
            continue;
        emit actions.at(i)->triggered(true);
        onLayoutBtnClicked(actions.at(i));
        return;
    }
}

void CVideoManagerForm::on_btnFullScreen_clicked()
{
    // m_fullScreen holds the state before this click and is turned over at the end. The history is
    // visible only outside full screen.
    if (m_fullScreen) {
        emit full_screen(false);
        m_ui->historyWidget->show();
        m_ui->btnFullScreen->setToolTip(tr("Full Screen"));
        // The click has already toggled the button; setting it again ties it to m_fullScreen and
        // not to the number of clicks.
        m_ui->btnFullScreen->setChecked(false);
        showNormal();
    } else {
        emit full_screen(true);
        m_ui->historyWidget->hide();
        m_ui->btnFullScreen->setToolTip(tr("Exit Full Screen"));
        m_ui->btnFullScreen->setChecked(true);
        showFullScreen();
    }
    m_fullScreen = !m_fullScreen;
}

void CVideoManagerForm::saveOptions()
{
    // Not used by name: the object has to live while saveUserConfig() runs, and the failure is
    // told by the box below.
    tavrin::CallerTellsSaveFailure tells;
    if (!CConfiguration::instance()->saveUserConfig())
        showMessageBox(fontTags(tr("Save Config failed.")), nullptr, tavrin::MsgOk, tavrin::MsgCritical);
}

// `option` refers to the field in the configuration, so the assignment changes the live setting.
// The panes get it through the member function passed as `apply`, and only then is the file saved;
// if that fails, the new setting still holds for this session.
void CVideoManagerForm::storeSwitch(QAction* action, bool& option, void (CMultiVideoForm::*apply)(bool))
{
    option = action->isChecked();
    (m_ui->videoGridForm->*apply)(option);
    saveOptions();
}

void CVideoManagerForm::onActionDisplayChunkData()
{
    storeSwitch(m_chunkDataAction, CConfiguration::instance()->displayChunkDataEnable,
                &CMultiVideoForm::setChunkDataEnabled);
}

void CVideoManagerForm::onActionDisplayTxt()
{
    storeSwitch(m_textAction, CConfiguration::instance()->displayText, &CMultiVideoForm::setTextEnabled);
}

void CVideoManagerForm::onActionDisplayCrosshair()
{
    storeSwitch(m_crosshairAction, CConfiguration::instance()->isShowCrosshair, &CMultiVideoForm::setCrosshairEnabled);
}

void CVideoManagerForm::onActionCrosshairColorConfig()
{
    CConfiguration* config = CConfiguration::instance();
    // A read-only view of the settings, used just for the dialog's starting colour. Changes go
    // through editDisplay() below.
    const std::shared_ptr<const SDisplaySettings> display = config->displaySettings();
    QColorDialog dialog(QColor(display->redCrosshair, display->greenCrosshair, display->blueCrosshair, 255), this);
    dialog.setObjectName(QStringLiteral("crosshairColorDialog"));
    dialog.setWindowTitle(QString());
    // Qt draws its own dialog instead of the platform's.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Cancelling leaves both the colour and the saved file untouched.
    if (tavrin::execModal(&dialog) != QDialog::Accepted)
        return;
    const QColor color = dialog.selectedColor();
    if (!color.isValid())
        return;
    {
        // The inner block ends the life of this edit handle before saveOptions() writes the
        // configuration. Inside it, the name hides the read-only `display` above.
        auto display = config->editDisplay();
        display->blueCrosshair = color.blue();
        display->greenCrosshair = color.green();
        display->redCrosshair = color.red();
    }
    saveOptions();
}

void CVideoManagerForm::onActionDisplay(QAction* action)
{
    if (!action)
        return;
    // The number was attached by buildMenus(): 0, 30 or 60. Any other value returns before
    // anything is stored.
    const int value = action->data().toInt();
    CConfiguration* config = CConfiguration::instance();
    if (value == 0)
        config->setDisplayValue(DISPLAY_RATE_DISABLED);
    else if (value == 30)
        config->setDisplayValue(DISPLAY_RATE_30);
    else if (value == 60)
        config->setDisplayValue(DISPLAY_RATE_60);
    else
        return;
    saveOptions();
    // The choice is saved with or without a device, but only a connected one is told at once. The
    // rate is read back from the configuration, so the device gets the value that was stored.
    if (isCurrentConnected())
        m_currentDevice->setDisplayRate(config->displayRate());
}

void CVideoManagerForm::onActionBayerDemosaicing(QAction* action)
{
    if (!action)
        return;
    const int value = action->data().toInt();
    // The value goes to the configuration and the file first, then to the frame class. That last
    // call is static, so it is not tied to one pane or device.
    CConfiguration::instance()->bayerDemosaicMethod = value;
    saveOptions();
    CQtHybridFrame::setBayerDemosaic(EBayerDemosaic(value));
}

void CVideoManagerForm::on_btnChooseDeviceConfigClicked() { ChooseDeviceDialog::getInstance()->showDialog(); }

void CVideoManagerForm::on_btnChooseModeConfigClicked()
{
    // Checked before the lock, so nobody is asked to unlock when there is no connected device to
    // configure.
    if (!isCurrentConnected()) {
        showMessageBox(fontTags(tr("Please connect the device or select the connected device!")), nullptr,
                       tavrin::MsgOk, tavrin::MsgCritical);
        return;
    }
    // While the configuration is locked, the mode changes only if the unlock dialog is accepted;
    // closing it in any other way stops here.
    if (CConfiguration::instance()->configLock) {
        CConfigLockDlg dialog;
        dialog.setDialogMode(CConfigLockDlg::Unlock);
        if (tavrin::execModal(&dialog) != QDialog::Accepted)
            return;
    }
    // The device is stored before the signal goes out, so a receiver that switches the mode
    // directly already finds it.
    CApplicationState::instance()->setChosenDevices({m_currentDevice});
    emit sigChangeModel(WORK_MODEL_EXPERT);
}

void CVideoManagerForm::enterEvent(QEvent* event)
{
    // While the left button is held, a drag may be going on, and the cursor shape it has set is
    // kept.
    if (!(QApplication::mouseButtons() & Qt::LeftButton))
        setCursor(Qt::ArrowCursor);
    QWidget::enterEvent(event);
}

// Sets the texts at start and again after a language change. It needs the form and the menus to
// exist, and passes the call on to the panes and the history.
void CVideoManagerForm::retranslateUi()
{
    Form& f = *m_ui;
    setWindowTitle(tr("Form"));
    f.btnAnalogTrigger->setText(tr("Analog Trigger"));
    f.btnSingleDevice->setText(tr("Single device config"));
    f.btnMultiDevice->setText(tr("Multi device config"));
    f.videoGridForm->retranslateUi();
    f.historyWidget->retranslateUi();
    m_rateMenu->setTitle(tr("Display"));
    m_bayerMenu->setTitle(tr("Bayer Demosaicing Algorithm"));
    m_rateDisabled->setText(tr("Disabled"));
    m_rate30->setText(tr("30 FPS"));
    m_rate60->setText(tr("60 FPS"));
    m_bayerNearest->setText(tr("Nearest Neighbor"));
    m_bayerBilinear->setText(tr("Bilinear"));
    m_bayerEdge->setText(tr("Edge Sensing"));
    m_chunkDataAction->setText(tr("Display Chunk Data"));
    m_textAction->setText(tr("Display Text Data"));
    m_crosshairAction->setText(tr("Display Crosshair"));
    m_crosshairColorAction->setText(tr("Set Crosshair Color"));
    f.btnVideoControl->setToolTip(tr("Image Tool"));
    f.btnShowMenu->setToolTip(tr("Display Setup"));
    // This tip and the next depend on the present state, so a language change while in full screen
    // still says how to leave it.
    f.btnFullScreen->setToolTip(m_fullScreen ? tr("Exit Full Screen") : tr("Full Screen"));
    f.btnRealStream->setToolTip(f.btnRealStream->isChecked() ? tr("Exit RealStream") : tr("Begin RealStream"));
    f.btnTriggerOnce->setToolTip(tr("Trigger Once"));
    f.btnStartPlay->setToolTip(tr("Start Acquisition"));
    f.btnStopPlay->setToolTip(tr("Stop Acquisition"));
    f.btnSnap->setToolTip(tr("Snapshot"));
    f.btnImageSave->setToolTip(tr("Record"));
    f.btnReverseX->setToolTip(tr("ReverseX"));
    f.btnReverseY->setToolTip(tr("ReverseY"));
    f.btnZoomIn->setToolTip(tr("Zoom In"));
    f.btnZoomOut->setToolTip(tr("Zoom Out"));
    f.btnZoomFit->setToolTip(tr("Fit Screen"));
    f.btnZoom100->setToolTip(tr("Original Size"));
    f.btnGotoCenter->setToolTip(tr("Center"));
    // The tip of the lock button is left to its own method.
    updateLockRectTip();
}
