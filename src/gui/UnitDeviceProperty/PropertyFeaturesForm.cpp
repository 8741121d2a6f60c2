#include "UnitDeviceProperty/PropertyFeaturesForm.h"

#include "LogicProcessor/Core/Preferences.h"
#include "Ostrakam/ParameterNode.h"
#include "Pellor.h"
#include "UIComponent/Widgets/ComboBoxEx.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Widgets/RvLineEditSearch.h"
#include "UIComponent/Modal/WaitDialog.h"
#include "UnitDeviceProperty/DecoratedDoubleProperty.h"
#include "Utils/NumberRange.h"
#include "Utils/Utils.h"

#include <qteditorfactory.h>
#include <qttreepropertybrowser.h>

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace featuretree;

namespace {

const char* const kExclamationIcon = "Skins/Default/LumoIco/Icon_Common_Exclamation_Mark.png";
const QStringList kTrainingCommands{"AutoLight", "CodeTrain", "AddCodeTrain", "AutoTune",
                                    "AutoFocus", "FocusDepthClick", "FocusCaliBrat"};

// Equal when the difference times 10^12 is at most the smaller magnitude.
bool fuzzyEqual(double a, double b) { return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b)); }

double roundTwo(double v) { return QString::number(v, 'f', 2).toDouble(); }

int entryIndexByValue(const std::vector<SEnumEntry>& entries, uint64_t value)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].value == value)
            return int(i);
    return -1;
}

int registerMetaTypes()
{
    qRegisterMetaType<featuretree::SFeatureSnapshot>("featuretree::SFeatureSnapshot");
    qRegisterMetaType<CRvDevicePtr>("CRvDevicePtr");
    return 0;
}

} // namespace

// ---- SParamControlInfo ------------------------------------------------------------

QString boolEntryText(const QString& name)
{
    return name == QLatin1String("False") ? CPropertyFeaturesForm::tr("False") : CPropertyFeaturesForm::tr("True");
}

void SParamControlInfo::readNode(const CRvDevicePtr& device, const SFeatureSnapshot& node, const QStringList* boolNames)
{
    name = node.name;
    type = node.type;
    entries.clear();
    displayNames.clear();
    if (node.type == eEnum) {
        if (node.entries.empty())
            return;
        entries = node.entries;
        displayNames = node.entryDisplayNames.size() == int(entries.size()) ? node.entryDisplayNames
                                                                          : enumDisplayNames(device, name, entries);
    } else if (node.type == eBool) {
        displayNames = boolNames ? *boolNames : QStringList{boolEntryText("False"), boolEntryText("True")};
    }
}

int SParamControlInfo::indexOf(const QString& text) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (QString::fromUtf8(entries[i].symbol, int(strnlen(entries[i].symbol, sizeof(entries[i].symbol)))) == text)
            return int(i);
    return displayNames.indexOf(text);
}

QString SParamControlInfo::symbolAt(int index) const
{
    if (type == eBool)
        return index == 0 ? QStringLiteral("False") : index == 1 ? QStringLiteral("True") : QString();
    if (index < 0 || index >= int(entries.size()))
        return QString();
    return QString::fromUtf8(entries[index].symbol, int(strnlen(entries[index].symbol, sizeof(entries[index].symbol))));
}

void SParamControlInfo::retranslate(const CRvDevicePtr& device)
{
    if (type == eEnum)
        displayNames = enumDisplayNames(device, name, entries);
    else if (type == eBool)
        displayNames = QStringList{boolEntryText("False"), boolEntryText("True")};
    else
        displayNames.clear();
}

// ---- threads --------------------------------------------------------------------------

void CLoadPropertiesThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CLoadPropertiesThread run begin id = %d", int(reinterpret_cast<quintptr>(currentThreadId())));
    {
        QMutexLocker lock(&m_mutex);
        m_form->loadProperties();
        emit m_form->propertyLoadFinish();
    }
    LOG_AT(PELLOR_LEVEL_INFO, "CLoadPropertiesThread run end");
}

void CUpdateParamThread::replaceQueue(const QStringList& names)
{
    QMutexLocker lock(&m_queueMutex);
    m_queue = names;
}

QString CUpdateParamThread::takeFirst()
{
    QMutexLocker lock(&m_queueMutex);
    return m_queue.isEmpty() ? QString() : m_queue.takeFirst();
}

QStringList CFeatureQueueThread::queue() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_queue;
}

void CUpdateParamThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CUpdateParamThread run begin id = %d", int(reinterpret_cast<quintptr>(currentThreadId())));
    while (m_run) {
        const QString name = takeFirst();
        if (name.isEmpty()) {
            QThread::msleep(10);
            continue;
        }
        const SFeatureSnapshot node = m_form->readForRefresh(name);
        if (node.valid)
            emit m_form->refreshRead(node);
    }
    LOG_AT(PELLOR_LEVEL_INFO, "CUpdateParamThread run end");
}

void CCommandParamDoneStatusThread::enqueue(const QString& name)
{
    QMutexLocker lock(&m_queueMutex);
    m_queue.append(name);
}

void CCommandParamDoneStatusThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CCommandParamDoneStatusThread run begin id = %d",
           int(reinterpret_cast<quintptr>(currentThreadId())));
    while (m_run) {
        {
            QMutexLocker lock(&m_queueMutex);
            for (int i = m_queue.size() - 1; i >= 0; --i) {
                const QString name = m_queue.at(i);
                SFeatureSnapshot node;
                if (m_form->checkCommandDone(name, node)) {
                    m_queue.removeAt(m_queue.indexOf(name));
                    node.name = name;
                    emit setDone(node);
                }
            }
        }
        QThread::msleep(5);
    }
    LOG_AT(PELLOR_LEVEL_INFO, "CCommandParamDoneStatusThread run end");
}

// ---- form -------------------------------------------------------------------------------

struct CPropertyFeaturesForm::Form {
    QVBoxLayout* layout = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    QFrame* frame = nullptr;
    CRvLineEditSearch* lineEditKey = nullptr;
    QToolButton* btnExpand = nullptr;
    QSplitter* splitter = nullptr;
    QtTreePropertyBrowser* wxPropertyBrowser = nullptr;
    QTextEdit* txtTag = nullptr;
    QFrame* frame_bottom = nullptr;
    QToolButton* btnReset = nullptr;
    QFrame* line = nullptr;
    QLabel* label_visibility = nullptr;
    CComboBoxEx* cbVisibility = nullptr;

    void setup(QDialog* dialog)
    {
        dialog->resize(330, 700);
        layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        scrollArea = new QScrollArea(dialog);
        scrollArea->setObjectName("scrollArea");
        scrollArea->setWidgetResizable(true);
        scrollArea->setFrameShape(QFrame::NoFrame);
        layout->addWidget(scrollArea);
        scrollAreaWidgetContents = new QWidget;
        scrollAreaWidgetContents->setObjectName("scrollAreaWidgetContents");
        scrollAreaWidgetContents->setMinimumWidth(330);
        auto* inner = new QVBoxLayout(scrollAreaWidgetContents);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(0);

        frame = new QFrame(scrollAreaWidgetContents);
        frame->setObjectName("frame");
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        frame->setFixedHeight(42);
        auto* top = new QHBoxLayout(frame);
        lineEditKey = new CRvLineEditSearch(frame);
        lineEditKey->setObjectName("lineEditKey");
        lineEditKey->setFrame(false);
        btnExpand = new QToolButton(frame);
        btnExpand->setObjectName("btnExpand");
        btnExpand->setFixedSize(20, 20);
        btnExpand->setAutoRaise(true);
        top->addWidget(lineEditKey);
        top->addWidget(btnExpand);
        inner->addWidget(frame);

        splitter = new QSplitter(Qt::Vertical, scrollAreaWidgetContents);
        splitter->setObjectName("splitter");
        splitter->setHandleWidth(2);
        splitter->setChildrenCollapsible(false);
        splitter->setOpaqueResize(true);
        wxPropertyBrowser = new QtTreePropertyBrowser(splitter);
        wxPropertyBrowser->setObjectName("wxPropertyBrowser");
        txtTag = new QTextEdit(splitter);
        txtTag->setObjectName("txtTag");
        txtTag->setReadOnly(true);
        splitter->addWidget(wxPropertyBrowser);
        splitter->addWidget(txtTag);
        inner->addWidget(splitter, 1);

        frame_bottom = new QFrame(scrollAreaWidgetContents);
        frame_bottom->setObjectName("frame_bottom");
        frame_bottom->setFrameShape(QFrame::StyledPanel);
        frame_bottom->setFrameShadow(QFrame::Raised);
        auto* bottom = new QHBoxLayout(frame_bottom);
        btnReset = new QToolButton(frame_bottom);
        btnReset->setObjectName("btnReset");
        btnReset->setMinimumWidth(100);
        QFont underlined = btnReset->font();
        underlined.setUnderline(true);
        btnReset->setFont(underlined);
        btnReset->setFocusPolicy(Qt::StrongFocus);
        btnReset->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        btnReset->setAutoRaise(true);
        line = new QFrame(frame_bottom);
        line->setObjectName("line");
        line->setFrameShape(QFrame::VLine);
        line->setFixedWidth(1);
        label_visibility = new QLabel(frame_bottom);
        label_visibility->setObjectName("label_visibility");
        label_visibility->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label_visibility->setMinimumHeight(20);
        label_visibility->setMaximumHeight(25);
        cbVisibility = new CComboBoxEx(frame_bottom);
        cbVisibility->setObjectName("cbVisibility");
        cbVisibility->setMinimumSize(80, 25);
        bottom->addWidget(btnReset);
        bottom->addStretch();
        bottom->addWidget(line);
        bottom->addStretch();
        bottom->addWidget(label_visibility);
        bottom->addWidget(cbVisibility);
        bottom->addStretch();
        inner->addWidget(frame_bottom);
        scrollArea->setWidget(scrollAreaWidgetContents);
    }

    void retranslate(QDialog* dialog)
    {
        dialog->setWindowTitle(CPropertyFeaturesForm::tr("Device Control"));
        btnExpand->setToolTip(CPropertyFeaturesForm::tr("<html><head/><body><p>Expand</p></body></html>"));
        btnReset->setText(CPropertyFeaturesForm::tr("Reset settings"));
        label_visibility->setText(CPropertyFeaturesForm::tr("Visibility"));
    }
};

CPropertyFeaturesForm::CPropertyFeaturesForm(CRvDevicePtr device, QWidget* parent)
    : QDialog(parent), ui(new Form), m_device(std::move(device)), m_waitDialog([this] { return new CWaitDialog(this); })
{
    static const int registered = registerMetaTypes();
    Q_UNUSED(registered);
    ui->setup(this);
    ui->retranslate(this);
    setWindowIcon(QIcon(QStringLiteral(":/images/Resources/logo.ico")));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        if (screen->geometry().width() < 1280)
            ui->scrollAreaWidgetContents->setMinimumWidth(500);
    QMetaObject::connectSlotsByName(this);

    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->wxPropertyBrowser->setHeaderVisible(false);
    ui->wxPropertyBrowser->setNewItemsExpanded(false);
    ui->wxPropertyBrowser->setSkinName(QStringLiteral("Tavrin2.4"));

    ui->cbVisibility->addItem(tr("Beginner"));
    ui->cbVisibility->addItem(tr("Expert"));
    ui->cbVisibility->addItem(tr("Guru"));
    ui->cbVisibility->setCurrentIndex(qBound(0, CConfiguration::instance()->deviceCtrlVisibility, 2));
    ui->splitter->setStretchFactor(0, 3);
    ui->splitter->setStretchFactor(1, 1);

    connect(ui->wxPropertyBrowser, &QtAbstractPropertyBrowser::currentItemChanged, this,
            &CPropertyFeaturesForm::onPropertyBrowserItemChanged);

    QtTreePropertyBrowser* b = ui->wxPropertyBrowser;
    m_categoryManager = new QtGroupPropertyManager(b);
    m_intManager = new QtDoublePropertyManager(b);
    m_boolManager = new QtEnumPropertyManager(b);
    m_floatManager = new QtDoublePropertyManager(b);
    m_textManager = new QtStringPropertyManager(b);
    m_enumManager = new QtEnumPropertyManager(b);
    m_commandManager = new QtStringPropertyManager(b);
    m_unitFloatManager = new DecoratedDoublePropertyManager(b);
    m_boolFactory = new QtEnumEditorFactory(b);
    m_intFactory = new QtDoubleSpinBoxFactory(b);
    m_floatFactory = new QtDoubleSpinBoxFactory(b);
    m_textFactory = new QtLineEditFactory(b);
    m_enumFactory = new QtEnumEditorFactory(b);
    m_commandFactory = new QtPushButtonFactory(b);
    m_unitFloatFactory = new DecoratedDoubleSpinBoxFactory(b);
    b->setFactoryForManager(m_boolManager, m_boolFactory);
    b->setFactoryForManager(m_intManager, m_intFactory);
    b->setFactoryForManager(m_floatManager, m_floatFactory);
    b->setFactoryForManager(static_cast<QtStringPropertyManager*>(m_textManager), static_cast<QtAbstractEditorFactory<QtStringPropertyManager>*>(m_textFactory));
    b->setFactoryForManager(m_enumManager, m_enumFactory);
    b->setFactoryForManager(static_cast<QtStringPropertyManager*>(m_commandManager), static_cast<QtAbstractEditorFactory<QtStringPropertyManager>*>(m_commandFactory));
    b->setFactoryForManager(m_unitFloatManager, m_unitFloatFactory);

    connect(m_boolManager, &QtEnumPropertyManager::valueChanged, this, &CPropertyFeaturesForm::onBoolPropertyValueChanged, Qt::QueuedConnection);
    connect(m_floatManager, &QtDoublePropertyManager::valueChanged, this, &CPropertyFeaturesForm::onDoublePropertyValueChanged, Qt::QueuedConnection);
    connect(m_textManager, &QtStringPropertyManager::valueChanged, this, &CPropertyFeaturesForm::onStringPropertyValueChanged, Qt::QueuedConnection);
    connect(m_intManager, &QtDoublePropertyManager::valueChanged, this, &CPropertyFeaturesForm::onIntPropertyValueChanged, Qt::QueuedConnection);
    connect(m_enumManager, &QtEnumPropertyManager::valueChanged, this, &CPropertyFeaturesForm::onEnumPropertyValueChanged, Qt::QueuedConnection);
    connect(m_commandManager, &QtStringPropertyManager::onClick, this, &CPropertyFeaturesForm::onCommandPropertyClicked, Qt::QueuedConnection);
    connect(m_unitFloatManager, &QtDoublePropertyManager::valueChanged, this, &CPropertyFeaturesForm::onDecDoublePropertyValueChanged, Qt::QueuedConnection);
    connect(&m_timer, &QTimer::timeout, this, &CPropertyFeaturesForm::OnAutoUpdateTimer);
    connect(this, &CPropertyFeaturesForm::propertyLoadFinish, this, &CPropertyFeaturesForm::OnPropertyLoadFinish, Qt::QueuedConnection);
    connect(this, &CPropertyFeaturesForm::refreshRead, this, &CPropertyFeaturesForm::applyRefresh, Qt::QueuedConnection);

    m_updateThread = new CUpdateParamThread(this);
    m_updateThread->start(QThread::InheritPriority);
    m_resetThread = new CDeviceResetThread;
    connect(m_resetThread, &CDeviceResetThread::device_reset, this, &CPropertyFeaturesForm::onDeviceReset, Qt::QueuedConnection);
    m_doneThread = new CCommandParamDoneStatusThread(this);
    connect(m_doneThread, &CCommandParamDoneStatusThread::setDone, this, &CPropertyFeaturesForm::OnPropertyDone, Qt::QueuedConnection);
    m_doneThread->start(QThread::InheritPriority);

    m_timer.setInterval(1000);
    m_loadThread = new CLoadPropertiesThread(this);
    startLoad();
    connect(this, &CPropertyFeaturesForm::signalResetEnable, this, &CPropertyFeaturesForm::onResetEnable);
}

CWaitDialog* CPropertyFeaturesForm::resetWaitDialog() const { return m_waitDialog.get(); }

CPropertyFeaturesForm::~CPropertyFeaturesForm()
{
    m_timer.stop();
    m_updateThread->stop();
    m_doneThread->stop();
    for (QThread* t : std::initializer_list<QThread*>{m_updateThread, m_doneThread, m_loadThread, m_resetThread})
        t->wait();
    delete m_updateThread;
    delete m_doneThread;
    delete m_loadThread;
    delete m_resetThread;
    QMutexLocker lock(&m_mutex);
    m_bEnableEdit = false;
    for (QtAbstractPropertyManager* m : std::initializer_list<QtAbstractPropertyManager*>{
             m_boolManager, m_intManager, m_floatManager, m_textManager, m_enumManager, m_commandManager, m_unitFloatManager})
        ui->wxPropertyBrowser->unsetFactoryForManager(m);
    // The properties go before the node tree their tool tips are made from.
    clearBuild();
    delete ui;
}

QtTreePropertyBrowser* CPropertyFeaturesForm::browser() const { return ui->wxPropertyBrowser; }

void CPropertyFeaturesForm::startLoad()
{
    // The thread reports the end of a load before it has returned: a reload right
    // after the report waits for it, else start() would do nothing and the load never end.
    m_loadThread->wait();
    m_bLoading = true;
    m_bChunkDataAtLoad = CConfiguration::instance()->showChunkData;
    m_loadThread->start(QThread::InheritPriority);
}

void CPropertyFeaturesForm::loadProperties()
{
    LOG_AT(PELLOR_LEVEL_INFO, "Start to load properties.");
    int budget = kMaxNodes;
    SFeatureSnapshot root = readFeature(m_device, QStringLiteral("Root"), true, &budget);
    if (!root.valid || root.children.empty())
        LOG_ERROR("Get children params failed!");
    QMutexLocker lock(&m_snapshotMutex);
    m_loadedRoot = std::move(root);
}

void CPropertyFeaturesForm::OnPropertyLoadFinish()
{
    SFeatureSnapshot root;
    {
        QMutexLocker lock(&m_snapshotMutex);
        root = std::move(m_loadedRoot);
        m_loadedRoot = SFeatureSnapshot();
    }
    buildTree(std::make_shared<const SFeatureSnapshot>(std::move(root)));
    m_bLoading = false;
    emit showGenParamFinish(m_device);
}

void CPropertyFeaturesForm::buildTree(const SFeatureSnapshot& root)
{
    buildTree(std::make_shared<const SFeatureSnapshot>(root));
}

void CPropertyFeaturesForm::buildTree(std::shared_ptr<const SFeatureSnapshot> tree)
{
    clearBuild();
    m_builtRoot = std::move(tree);
    m_boolNames = QStringList{boolEntryText("False"), boolEntryText("True")};
    const SFeatureSnapshot& root = *m_builtRoot;
    if (root.valid && !root.children.empty()) {
        m_pRootProperty = addGroupProperty(root.children.front());
        if (!m_pRootProperty) {
            LOG_ERROR("addGroupProperty get root fail");
        } else {
            for (const SFeatureSnapshot& child : root.children)
                getGenProperty(child, m_pRootProperty);
        }
    }
    m_bEnableEdit = false;
    applyVisibilityLevel(ui->cbVisibility->currentIndex());
}

void CPropertyFeaturesForm::clearBuild()
{
    QtTreePropertyBrowser* b = ui->wxPropertyBrowser;
    b->clear();
    for (QtAbstractPropertyManager* m : std::initializer_list<QtAbstractPropertyManager*>{
             m_categoryManager, m_boolManager, m_intManager, m_floatManager, m_textManager, m_enumManager,
             m_commandManager, m_unitFloatManager})
        m->clear();
    m_pRootProperty = nullptr;
    m_builtRoot.reset();
    m_mapParamToControl.clear();
    m_propertiesByName.clear();
}

void CPropertyFeaturesForm::applyVisibilityLevel(int level)
{
    if (!m_pRootProperty)
        return;
    QtTreePropertyBrowser* b = ui->wxPropertyBrowser;
    b->hide();
    b->addProperties(m_pRootProperty->subProperties());
    b->setFilterLevel(level);
    b->show();
    m_bEnableEdit = true;
}

void CPropertyFeaturesForm::on_cbVisibility_currentIndexChanged(int index)
{
    m_bEnableEdit = false;
    applyVisibilityLevel(index);
    if (ui->cbVisibility->count() > 1 && CConfiguration::instance()->deviceCtrlVisibility != index) {
        CConfiguration::instance()->deviceCtrlVisibility = index;
        CConfiguration::instance()->saveUserConfig();
    }
}

void CPropertyFeaturesForm::on_lineEditKey_textChanged(const QString& text)
{
    QtTreePropertyBrowser* b = ui->wxPropertyBrowser;
    if (!text.isEmpty()) {
        for (QtBrowserItem* item : b->topLevelItems()) {
            b->setExpanded(item, true);
            collapseChildren(item);
        }
        ui->cbVisibility->setCurrentIndex(2);
    }
    b->setUpdatesEnabled(false);
    b->setFilterText(text);
    b->setUpdatesEnabled(true);
}

void CPropertyFeaturesForm::on_btnExpand_clicked()
{
    QtTreePropertyBrowser* b = ui->wxPropertyBrowser;
    const QList<QtBrowserItem*> tops = b->topLevelItems();
    bool anyExpanded = false;
    for (QtBrowserItem* item : tops)
        anyExpanded = anyExpanded || b->isExpanded(item);
    for (QtBrowserItem* item : tops) {
        b->setExpanded(item, !anyExpanded);
        if (anyExpanded)
            collapseChildren(item);
        else
            expandChildren(item);
    }
}

void CPropertyFeaturesForm::expandChildren(QtBrowserItem* item)
{
    for (QtBrowserItem* child : item->children()) {
        ui->wxPropertyBrowser->setExpanded(child, true);
        expandChildren(child);
    }
}

void CPropertyFeaturesForm::collapseChildren(QtBrowserItem* item)
{
    for (QtBrowserItem* child : item->children()) {
        ui->wxPropertyBrowser->setExpanded(child, false);
        collapseChildren(child);
    }
}

void CPropertyFeaturesForm::onPropertyBrowserItemChanged(QtBrowserItem* item)
{
    if (!item || !item->property())
        return;
    ui->txtTag->setHtml(item->property()->toolTip());
    UpdateParameter(getPropertyName(item->property()));
}

bool CPropertyFeaturesForm::reloadProperties()
{
    if (m_bLoading)
        return false;
    if (CConfiguration::instance()->showChunkData == m_bChunkDataAtLoad) {
        m_bReloadPending = false;
        return true;
    }
    if (isVisible()) {
        ui->wxPropertyBrowser->hide();
        clearBuild();
        startLoad();
        return true;
    }
    m_bReloadPending = true;
    return true;
}

void CPropertyFeaturesForm::retranslateUi()
{
    for (auto it = m_mapParamToControl.begin(); it != m_mapParamToControl.end(); ++it) {
        QtProperty* p = it.key();
        SParamControlInfo& info = it.value();
        const QString shown = m_device ? m_device->translateName(info.name) : info.name;
        if (info.type == eEnum || info.type == eBool) {
            QtEnumPropertyManager* m = info.type == eEnum ? m_enumManager : m_boolManager;
            const int index = info.indexOf(p->valueText());
            p->setPropertyName(shown);
            info.retranslate(m_device);
            m->setEnumNames(p, info.displayNames);
            m->setValue(p, index, false);
        } else if (info.type == eCommand) {
            p->setPropertyName(shown);
            m_commandManager->setValue(p, shown, false);
        } else if (info.type != eRegister) {
            p->setPropertyName(shown);
        }
    }
    ui->cbVisibility->setItemText(0, tr("Beginner"));
    ui->cbVisibility->setItemText(1, tr("Expert"));
    ui->cbVisibility->setItemText(2, tr("Guru"));
    ui->retranslate(this);
}

void CPropertyFeaturesForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void CPropertyFeaturesForm::showEvent(QShowEvent* event)
{
    if (!m_timer.isActive())
        m_timer.start();
    QDialog::showEvent(event);
}

void CPropertyFeaturesForm::hideEvent(QHideEvent* event)
{
    if (m_timer.isActive())
        m_timer.stop();
    QDialog::hideEvent(event);
}

// ---- look-ups --------------------------------------------------------------------------

QtProperty* CPropertyFeaturesForm::findProperty(QtAbstractPropertyManager* manager, const QString& name) const
{
    if (!manager || name.isEmpty())
        return nullptr;
    for (QtProperty* p : m_propertiesByName.value(name))
        if (p->propertyManager() == manager)
            return p;
    return nullptr;
}

QtProperty* CPropertyFeaturesForm::propertyByName(const QString& name) const
{
    const QList<QtProperty*> list = m_propertiesByName.value(name);
    return list.isEmpty() ? nullptr : list.first();
}

QString CPropertyFeaturesForm::getPropertyName(QtProperty* property) const
{
    if (!property) {
        LOG_ERROR("getPropertyName get invalid pProperty");
        return QString();
    }
    const auto it = m_mapParamToControl.constFind(property);
    if (it == m_mapParamToControl.constEnd()) {
        LOG_ERROR("getPropertyName find pProperty fail");
        return QString();
    }
    return it->name;
}

QString CPropertyFeaturesForm::getPropertyValu(QtProperty* property, const QString& text) const
{
    if (!property) {
        LOG_ERROR("getPropertyName get invalid pProperty");
        return QString();
    }
    const auto it = m_mapParamToControl.constFind(property);
    if (it == m_mapParamToControl.constEnd()) {
        LOG_ERROR("getPropertyName find pProperty fail");
        return QString();
    }
    const QString symbol = it->symbolAt(it->indexOf(text));
    if (symbol.isEmpty())
        LOG_ERROR("getPropertyName find pProperty index fail");
    return symbol;
}

// ---- building -----------------------------------------------------------------------------

QtProperty* CPropertyFeaturesForm::createProperty(QtAbstractPropertyManager* manager, const SFeatureSnapshot& node,
                                                  bool writable)
{
    QtProperty* p = manager->addProperty(node.displayName);
    // `node` lies in the kept tree (m_builtRoot), which outlives the property.
    p->setTipSource([&node] { return creationToolTip(node); });
    p->setEnabled(writable);
    return p;
}

void CPropertyFeaturesForm::markOutOfRangeAtCreation(QtProperty* p, bool outOfRange)
{
    // In range, the tool tip stays the creation text (made when read).
    if (outOfRange)
        markOutOfRange(p, true, QString());
}

void CPropertyFeaturesForm::markOutOfRange(QtProperty* p, bool outOfRange, const QString& toolTip)
{
    if (outOfRange) {
        p->setStateIcon(QIcon(QLatin1String(kExclamationIcon)));
        p->setOutOfRange(1);
        p->setToolTip(QStringLiteral("Parameter out of range"));
    } else {
        p->setOutOfRange(0);
        p->setToolTip(toolTip);
    }
}

QtProperty* CPropertyFeaturesForm::getGenProperty(const SFeatureSnapshot& node, QtProperty* parent)
{
    const QByteArray name = node.name.toUtf8();
    if (!node.valid) {
        LOG_ERROR("getGenProperty get param fail");
        return nullptr;
    }
    if (node.visibility > 2) {
        LOG_TRACE("getGenProperty %s invisiable", name.constData());
        return nullptr;
    }
    QtProperty* p = nullptr;
    switch (node.type) {
    case eInt: p = node.isIntAsText() ? addERepresentProperty(node) : addIntProperty(node); break;
    case eFloat: p = node.unitRead ? addDecDoubleProperty(node) : addDoubleProperty(node); break;
    case eEnum: p = addEnumProperty(node); break;
    case eBool: p = addBoolProperty(node); break;
    case eString: p = addStringProperty(node); break;
    case eCommand: p = addCmdProperty(node); break;
    case eCategory: p = addGroupProperty(node); break;
    case eRegister: p = addRegProperty(node); break;
    default: break;
    }
    if (!p)
        return nullptr;
    p->setAvailable(node.available);
    p->setVisibilityLevel(node.visibility);
    if (node.type == eCommand)
        p->setCommand(true);
    parent->addSubProperty(p);
    SParamControlInfo info;
    info.readNode(m_device, node, &m_boolNames);
    m_mapParamToControl.insert(p, info);
    m_propertiesByName[node.name].append(p);
    for (const SFeatureSnapshot& child : node.children)
        getGenProperty(child, p);
    return p;
}

QtProperty* CPropertyFeaturesForm::addIntProperty(const SFeatureSnapshot& node)
{
    QtProperty* p = createProperty(m_intManager, node, node.writable);
    m_intManager->setDecimals(p, 0);
    bool outOfRange = false;
    if (node.intRead) {
        m_intManager->setSingleStep(p, node.incRead && node.inc != 0 ? double(node.inc) : 1.0);
        m_intManager->setValue(p, double(node.intValue), false);
        if (node.intRangeRead) {
            m_intManager->setRange(p, double(node.intMin), double(node.intMax));
            outOfRange = node.intValue < node.intMin || node.intValue > node.intMax;
        } else {
            m_intManager->setRange(p, 0, 9223372036854775808.0);
        }
    } else {
        m_intManager->setSingleStep(p, 0);
        m_intManager->setValue(p, 0, false);
        m_intManager->setRange(p, 0, 9223372036854775808.0);
    }
    markOutOfRangeAtCreation(p, outOfRange);
    return p;
}

QtProperty* CPropertyFeaturesForm::addERepresentProperty(const SFeatureSnapshot& node)
{
    QtProperty* p = createProperty(m_textManager, node, node.writable);
    if (node.intRead)
        m_textManager->setValue(p, representationText(node), false);
    return p;
}

QtProperty* CPropertyFeaturesForm::addDoubleProperty(const SFeatureSnapshot& node)
{
    QtDoublePropertyManager* m = node.unitRead ? m_unitFloatManager : m_floatManager;
    QtProperty* p = createProperty(m, node, node.writable);
    double minimum = 0, maximum = 0;
    if (node.floatRangeRead) {
        minimum = roundTwo(node.floatMin);
        maximum = roundTwo(node.floatMax);
        m->setRange(p, minimum, maximum);
    }
    m->setDecimals(p, 2);
    m->setValue(p, node.floatRead ? node.floatValue : 0.0, false);
    const bool outOfRange = node.floatRangeRead && node.floatRead &&
                            (node.floatValue <= minimum - 0.01 || node.floatValue >= maximum + 0.01);
    if (!node.floatRead)
        p->setEnabled(false);
    markOutOfRangeAtCreation(p, outOfRange);
    return p;
}

QtProperty* CPropertyFeaturesForm::addDecDoubleProperty(const SFeatureSnapshot& node)
{
    QtProperty* p = addDoubleProperty(node);
    m_unitFloatManager->setSuffix(p, QStringLiteral(" ") + node.unit);
    return p;
}

QtProperty* CPropertyFeaturesForm::addEnumProperty(const SFeatureSnapshot& node)
{
    if (!node.entriesRead || node.entries.empty())
        return nullptr;
    QtProperty* p = createProperty(m_enumManager, node, node.writable);
    m_enumManager->setEnumNames(p, node.entryDisplayNames);
    m_enumManager->setValue(p, entryIndexByValue(node.entries, node.enumRead ? node.enumValue : 0), false);
    return p;
}

QtProperty* CPropertyFeaturesForm::addBoolProperty(const SFeatureSnapshot& node)
{
    QtProperty* p = createProperty(m_boolManager, node, node.writable);
    m_boolManager->setEnumNames(p, m_boolNames);
    m_boolManager->setValue(p, node.boolRead && node.boolValue ? 1 : 0, false);
    return p;
}

QtProperty* CPropertyFeaturesForm::addStringProperty(const SFeatureSnapshot& node)
{
    QtProperty* p = createProperty(m_textManager, node, node.writable);
    p->setMaxLength(node.maxLenRead ? int(node.maxLen) : 0);
    m_textManager->setValue(p, node.stringRead && !node.stringValue.isEmpty() ? node.stringValue : QStringLiteral(" "), false);
    return p;
}

QtProperty* CPropertyFeaturesForm::addCmdProperty(const SFeatureSnapshot& node)
{
    QtProperty* p = createProperty(m_commandManager, node, node.writable);
    m_commandManager->setValue(p, node.displayName, false);
    return p;
}

QtProperty* CPropertyFeaturesForm::addGroupProperty(const SFeatureSnapshot& node)
{
    if (!node.valid)
        return nullptr;
    return createProperty(m_categoryManager, node, true);
}

QtProperty* CPropertyFeaturesForm::addRegProperty(const SFeatureSnapshot& node)
{
    if (!node.regLengthRead || node.regLength == 0)
        LOG_AT(PELLOR_LEVEL_INFO, "getRegParam failed.");
    QtProperty* p = m_textManager->addProperty(node.name);
    p->setTipSource([&node] { return creationToolTip(node); });
    p->setEnabled(false);
    m_textManager->setValue(p, QStringLiteral("{Register}"), false);
    return p;
}

// ---- refresh -------------------------------------------------------------------------------

SFeatureSnapshot CPropertyFeaturesForm::readForRefresh(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    if (!m_device || !m_device->isConnected())
        return SFeatureSnapshot();
    return readFeature(m_device, name, false);
}

void CPropertyFeaturesForm::UpdateParameter(const QString& name)
{
    if (name.isEmpty())
        return;
    applyRefresh(readForRefresh(name));
}

void CPropertyFeaturesForm::OnAutoUpdateTimer()
{
    QStringList names;
    for (QtProperty* p : ui->wxPropertyBrowser->visibleProperties())
        if (m_mapParamToControl.contains(p))
            names << m_mapParamToControl.value(p).name;
    m_updateThread->replaceQueue(names);
}

void CPropertyFeaturesForm::applyRefresh(const SFeatureSnapshot& node)
{
    if (!node.valid)
        return;
    switch (node.type) {
    case eInt:
        if (node.isIntAsText())
            UpdateERepresentParameter(node);
        else
            UpdateIntParameter(node);
        break;
    case eFloat: UpdateFloatParameter(node); break;
    case eEnum: UpdateEnumParameter(node); break;
    case eBool: UpdateBoolParameter(node); break;
    case eString: UpdateStringParameter(node); break;
    case eCommand: UpdateCmdParameter(node); break;
    case eCategory: break;
    default: LOG_INFO("%s property unknown", node.name.toUtf8().constData()); break;
    }
}

void CPropertyFeaturesForm::UpdateIntParameter(const SFeatureSnapshot& node)
{
    QtProperty* p = findProperty(m_intManager, node.name);
    if (!p) {
        LOG_ERROR("UpdateIntParameter find %s fail", node.name.toUtf8().constData());
        return;
    }
    if (node.readable) {
        const double shown = m_intManager->value(p);
        if (node.intRangeRead) {
            int64_t cut = 0;
            if (!tavrin::doubleToInt64(shown, cut) || cut < node.intMin || cut > node.intMax)
                m_intManager->setValue(p, double(node.intMin), false);
            m_intManager->setRange(p, double(node.intMin), double(node.intMax));
        }
        if (node.intRead && !fuzzyEqual(double(node.intValue), m_intManager->value(p)))
            m_intManager->setValue(p, double(node.intValue), false);
        m_intManager->setDecimals(p, 0);
    }
    updatePropertyToolTip(node, p, eInt);
    updatePropertyState(node, p, !node.intRead);
}

void CPropertyFeaturesForm::UpdateFloatParameter(const SFeatureSnapshot& node)
{
    QtDoublePropertyManager* m = m_floatManager;
    QtProperty* p = findProperty(m, node.name);
    if (!p) {
        m = m_unitFloatManager;
        p = findProperty(m, node.name);
    }
    if (!p) {
        LOG_ERROR("UpdateFloatParameter find %s fail", node.name.toUtf8().constData());
        return;
    }
    if (node.floatRead) {
        if (node.floatRangeRead)
            m->setRange(p, node.floatMin, node.floatMax);
        if (!fuzzyEqual(node.floatValue, m->value(p))) {
            m->setDecimals(p, 2);
            m->setValue(p, node.floatValue, false);
        }
    }
    updatePropertyToolTip(node, p, eFloat);
    updatePropertyState(node, p, !node.floatRead);
}

void CPropertyFeaturesForm::UpdateEnumParameter(const SFeatureSnapshot& node)
{
    const QByteArray name = node.name.toUtf8();
    QtProperty* p = findProperty(m_enumManager, node.name);
    if (!p) {
        LOG_ERROR("UpdateEnumParameter findProperty %s fail", name.constData());
        return;
    }
    auto it = m_mapParamToControl.find(p);
    if (it == m_mapParamToControl.end()) {
        LOG_ERROR("UpdateEnumParameter m_mapParamToControl find %s fail", name.constData());
        return;
    }
    if (node.enumRead) {
        it->readNode(m_device, node);
        m_enumManager->setEnumNames(p, it->displayNames);
        m_enumManager->setValue(p, entryIndexByValue(it->entries, node.enumValue), false);
    }
    p->setToolTip(node.enumToolTip);
    p->setStatusTip(node.enumToolTip);
    p->setEnabled(node.writable);
    p->setAvailable(node.available);
}

void CPropertyFeaturesForm::UpdateBoolParameter(const SFeatureSnapshot& node)
{
    QtProperty* p = findProperty(m_boolManager, node.name);
    if (!p) {
        LOG_ERROR("UpdateBoolParameter findProperty %s fail", node.name.toUtf8().constData());
        return;
    }
    if (node.boolRead && m_boolManager->value(p) != (node.boolValue ? 1 : 0))
        m_boolManager->setValue(p, node.boolValue ? 1 : 0, false);
    updatePropertyToolTip(node, p, eBool);
    updatePropertyState(node, p, !node.boolRead);
}

void CPropertyFeaturesForm::UpdateStringParameter(const SFeatureSnapshot& node)
{
    QtProperty* p = findProperty(m_textManager, node.name);
    if (!p) {
        LOG_ERROR("UpdateStringParameter find %s fail", node.name.toUtf8().constData());
        return;
    }
    if (node.stringRead) {
        if (m_textManager->value(p) != node.stringValue)
            m_textManager->setValue(p, node.stringValue, false);
        if (node.writable)
            p->setMaxLength(node.maxLenRead ? int(node.maxLen) : 0);
    }
    updatePropertyToolTip(node, p, eString);
    updatePropertyState(node, p, !node.stringRead);
}

void CPropertyFeaturesForm::UpdateERepresentParameter(const SFeatureSnapshot& node)
{
    QtProperty* p = findProperty(m_textManager, node.name);
    if (!p) {
        LOG_ERROR("UpdateERepresentParameter find %s fail", node.name.toUtf8().constData());
        return;
    }
    if (node.intRead) {
        const QString text = representationText(node);
        if (m_textManager->value(p) != text)
            m_textManager->setValue(p, text, false);
    }
    updatePropertyToolTip(node, p, eString);
    p->setEnabled(node.intRead && node.writable);
    p->setAvailable(node.intRead && node.available);
}

void CPropertyFeaturesForm::UpdateCmdParameter(const SFeatureSnapshot& node)
{
    QtProperty* p = findProperty(m_commandManager, node.name);
    if (!p) {
        LOG_ERROR("UpdateCmdParameter find %s fail", node.name.toUtf8().constData());
        return;
    }
    updatePropertyToolTip(node, p, eCommand);
    p->setEnabled(node.writable);
    p->setAvailable(node.available);
    if (node.name == QLatin1String("UserSetLoad"))
        emit signalResetEnable(node.writable);
}

void CPropertyFeaturesForm::updatePropertyToolTip(const SFeatureSnapshot& node, QtProperty* p, int code)
{
    const QString html = refreshToolTip(node, code);
    bool outOfRange = false;
    if (code == eInt) {
        outOfRange = node.intRangeRead && node.intRead && (node.intValue < node.intMin || node.intValue > node.intMax);
        m_intManager->setSingleStep(p, node.incRead && node.inc != 0 ? double(node.inc) : 1.0);
    } else if (code == eFloat) {
        outOfRange = node.floatRangeRead && node.floatRead &&
                     (node.floatValue <= node.floatMin - 0.01 || node.floatValue >= node.floatMax + 0.01);
    }
    markOutOfRange(p, outOfRange, html);
    p->setStatusTip(html);
}

void CPropertyFeaturesForm::updatePropertyState(const SFeatureSnapshot& node, QtProperty* p, bool readFailed)
{
    if (readFailed) {
        p->setEnabled(false);
        p->setAvailable(false);
    } else {
        p->setEnabled(node.writable);
        p->setAvailable(node.available);
    }
}

// ---- editing -------------------------------------------------------------------------------

void CPropertyFeaturesForm::onBoolPropertyValueChanged(QtProperty* p, int value)
{
    if (!p || !m_bEnableEdit || !m_device)
        return;
    m_device->setParamBoolValue(getPropertyName(p).toLocal8Bit().constData(), value != 0);
}

void CPropertyFeaturesForm::onIntPropertyValueChanged(QtProperty* p, double value)
{
    if (!p || !m_bEnableEdit || !m_device)
        return;
    // A feature without a range offers up to 2^63: the write is held to the 64-bit range.
    int64_t number = 0;
    if (!tavrin::doubleToInt64(value, number))
        return;
    m_device->setParamIntValue(getPropertyName(p).toLocal8Bit().constData(), number);
}

void CPropertyFeaturesForm::onDoublePropertyValueChanged(QtProperty* p, double value)
{
    if (!p || !m_bEnableEdit || !m_device)
        return;
    m_device->setParamDoubleValue(getPropertyName(p).toLocal8Bit().constData(), value);
}

void CPropertyFeaturesForm::onDecDoublePropertyValueChanged(QtProperty* p, double value)
{
    onDoublePropertyValueChanged(p, value);
}

void CPropertyFeaturesForm::onEnumPropertyValueChanged(QtProperty* p, int)
{
    if (!p || !m_bEnableEdit || !m_device)
        return;
    const QString name = getPropertyName(p);
    const QString symbol = getPropertyValu(p, p->valueText());
    m_device->setParamEnumValue(name.toLocal8Bit().constData(), symbol);
}

void CPropertyFeaturesForm::onStringPropertyValueChanged(QtProperty* p, const QString& value)
{
    if (!p || !m_bEnableEdit || !m_device)
        return;
    const QString name = getPropertyName(p);
    const QByteArray key = name.toLocal8Bit();
    Corvan::GenICam::CInternalParameterNode node(m_device->getInternalCamera(), key.constData());
    uint32_t representation = 0;
    int32_t type = 0;
    node.getType(type);
    if (type == eInt && node.getRepresentation(representation) &&
        (representation == eHex || representation == eIpv4 || representation == eMac)) {
        setSpecialIntValue(p, name, value, representation);
        return;
    }
    m_device->setParamStringValue(key.constData(), value);
}

void CPropertyFeaturesForm::setSpecialIntValue(QtProperty* p, const QString& name, const QString& text,
                                               uint32_t representation)
{
    const QByteArray key = name.toLocal8Bit();
    int64_t value = 0;
    bool valid = false;
    QString refusal;
    switch (representation) {
    case eHex:
        valid = parseHex(text, value);
        refusal = tr("please enter a valid hexadecimal number");
        break;
    case eIpv4:
        valid = isValidIpAddress(text.trimmed().toStdString());
        if (valid)
            value = static_cast<int64_t>(stdStringToIp(text.trimmed().toStdString()));
        refusal = tr("please enter valid IP Address");
        break;
    default:
        valid = parseMac(text, value);
        refusal = tr("please enter a valid MAC address");
        break;
    }
    if (valid) {
        m_device->setParamIntValue(key.constData(), value);
        return;
    }
    // Shown on the window but the form's: a form that goes while it runs closes it.
    const tavrin::LiveCheck live(this);
    showMessageBox(refusal, window(), tavrin::MsgOk, tavrin::MsgCritical, QString(), this);
    if (live.alive() && m_device && m_device->isConnected())
        restoreSpecialText(p, name);
}

void CPropertyFeaturesForm::restoreSpecialText(QtProperty* p, const QString& name)
{
    const SFeatureSnapshot node = readForRefresh(name);
    if (node.valid && node.intRead)
        m_textManager->setValue(p, representationText(node), false);
}

// ---- commands and reset ------------------------------------------------------------------------

void CPropertyFeaturesForm::onCommandPropertyClicked(QtProperty* p, bool)
{
    if (!p || !m_device || !m_device->isConnected())
        return;
    const QString name = getPropertyName(p);
    if (name.isEmpty())
        return;
    if (kTrainingCommands.contains(name)) {
        QString message;
        if (m_device->checkCommandRunning(name, message) != 0) {
            showMessageBox(message.toHtmlEscaped(), this, tavrin::MsgOk, 3);
            return;
        }
        emit signalAutoTrainning(m_device, name, false);
        return;
    }
    m_device->setParamCmdValue(name.toLocal8Bit().constData());
    m_commandFactory->setCommandDone(p, false);
    m_doneThread->enqueue(name);
}

bool CPropertyFeaturesForm::checkCommandDone(const QString& name, SFeatureSnapshot& node)
{
    QMutexLocker lock(&m_mutex);
    if (m_device && m_device->isConnected())
        node = readFeature(m_device, name, false);
    return true;
}

void CPropertyFeaturesForm::OnPropertyDone(const SFeatureSnapshot& node)
{
    QtProperty* p = findProperty(m_commandManager, node.name);
    if (!p)
        return;
    m_commandFactory->setCommandDone(p, true);
    if (node.valid && node.type == eCommand) {
        updatePropertyToolTip(node, p, eCommand);
        p->setEnabled(node.writable);
        p->setAvailable(node.available);
    }
}

void CPropertyFeaturesForm::onResetEnable(bool enable) { ui->btnReset->setEnabled(enable); }

void CPropertyFeaturesForm::on_btnReset_clicked()
{
    const tavrin::LiveCheck live(this);
    if (showMessageBox(tr("Are you sure to reset?"), this, tavrin::MsgOk, 4) != tavrin::MsgOk)
        return;
    // The reader may have gone while the question was open.
    if (!live.alive() || !m_device || !m_device->isConnected())
        return;
    m_device->restoreDefaultConfig();
    if (m_resetThread->isRunning())
        return;
    m_resetThread->setDevice(m_device);
    m_resetThread->start(QThread::InheritPriority);
    resetWaitDialog()->setTitle(tr("Reset"));
    resetWaitDialog()->showWithText(tr("Reseting..."));
}

void CPropertyFeaturesForm::onDeviceReset(int result)
{
    resetWaitDialog()->close();
    showMessageBox(result == 0 ? tr("Reset success!") : tr("Reset failed!"), this, tavrin::MsgOk,
                   result == 0 ? tavrin::MsgInformation : tavrin::MsgCritical);
}
