/*
 * Shows a camera's feature nodes as rows of a property browser, with the long camera reads on
 * worker threads and the rows built on the GUI thread. The load thread stores a snapshot of the
 * node tree and emits a signal; the queued slot on the GUI side takes that snapshot and builds the
 * rows from it. Two queue threads poll beside it, one rereading named features for applyRefresh,
 * the other watching commands until they are done. Look-ups between rows and feature names go
 * through two hashes that hold until the next clearBuild(). The destructor joins the threads
 * before it frees the rows, because the threads call back into the form.
 */
#include "UnitDeviceProperty/PropertyFeaturesForm.h"

#include "LogicProcessor/Acquisition/DeviceResetThread.h"
#include "UnitDeviceProperty/PropertyFeaturesFormUi.h"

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

// Queued signals copy their arguments into an event, so Qt has to know these types by the same
// spelling that the signal declarations use.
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
    // Any text other than "False" gives the word for True. The translation is looked up on each
    // call, so it follows the language set at that moment.
    return name == QLatin1String("False") ? CPropertyFeaturesForm::tr("False") : CPropertyFeaturesForm::tr("True");
}

// Refills the record from a snapshot. An enumeration without entries leaves both lists empty, so
// indexOf() then gives -1 and symbolAt() an empty string.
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
        // displayNames[i] must describe entries[i], so the snapshot's names are used only when the
        // counts agree. With 4 entries and 3 names, all names are fetched again through the
        // device.
        displayNames = node.entryDisplayNames.size() == int(entries.size()) ? node.entryDisplayNames
                                                                          : enumDisplayNames(device, name, entries);
    } else if (node.type == eBool) {
        // The order is fixed: False at index 0 and True at index 1, as symbolAt() expects.
        displayNames = boolNames ? *boolNames : QStringList{boolEntryText("False"), boolEntryText("True")};
    }
}

// Accepts either an SDK symbol or a shown name and returns its position, or -1 for neither. If
// entry 0 has the symbol "Off" and is shown as "Aus", both texts give 0. Symbols are tried first,
// so a text that is one entry's symbol and another's shown name finds the symbol. Booleans keep no
// entries and match by shown name alone.
int SParamControlInfo::indexOf(const QString& text) const
{
    // strnlen stops at the size of the array, so a symbol that fills it without a terminating zero
    // is not read past its end.
    for (size_t i = 0; i < entries.size(); ++i)
        if (QString::fromUtf8(entries[i].symbol, int(strnlen(entries[i].symbol, sizeof(entries[i].symbol)))) == text)
            return int(i);
    return displayNames.indexOf(text);
}

// The reverse step to indexOf(), and always in the SDK's spelling, never the translated one. An
// index out of range, including the -1 of a failed search, gives an empty string.
QString SParamControlInfo::symbolAt(int index) const
{
    if (type == eBool)
        return index == 0 ? QStringLiteral("False") : index == 1 ? QStringLiteral("True") : QString();
    if (index < 0 || index >= int(entries.size()))
        return QString();
    return QString::fromUtf8(entries[index].symbol, int(strnlen(entries[index].symbol, sizeof(entries[index].symbol))));
}

// Rebuilds the shown names from the stored type and entries without a new snapshot. The entries
// keep their order, so an index found before this call still means the same value after it.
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
        // The tree is already stored when this is emitted. The signal leaves from the worker
        // thread and reaches the form's slot through a queued connection.
        emit m_form->propertyLoadFinish();
    }
    LOG_AT(PELLOR_LEVEL_INFO, "CLoadPropertiesThread run end");
}

// Replaces instead of appending: names still waiting from the last list are dropped, so a slow
// camera cannot make the queue pile up.
void CUpdateParamThread::replaceQueue(const QStringList& names)
{
    QMutexLocker lock(&m_queueMutex);
    m_queue = names;
}

// Tests and takes under one lock, since replaceQueue() may swap the list at any time. An empty
// result stands for an empty queue, so an empty name must not be queued.
QString CUpdateParamThread::takeFirst()
{
    QMutexLocker lock(&m_queueMutex);
    return m_queue.isEmpty() ? QString() : m_queue.takeFirst();
}

// Hands out a copy, which the caller can go through after the lock is released.
QStringList CFeatureQueueThread::queue() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_queue;
}

void CUpdateParamThread::run()
{
    LOG_AT(PELLOR_LEVEL_INFO, "[THREAD] CUpdateParamThread run begin id = %d", int(reinterpret_cast<quintptr>(currentThreadId())));
    // stop() only clears this flag, so the thread ends after the current read or sleep, not at
    // once.
    while (m_run) {
        const QString name = takeFirst();
        if (name.isEmpty()) {
            QThread::msleep(10);
            continue;
        }
        // The queue lock is free again during the camera read, so the GUI thread can replace the
        // list meanwhile. An invalid snapshot is not sent on, and the row stays as it was.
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
            // Held for a whole pass, so enqueue() and queue() wait until the checks of that pass
            // are through.
            QMutexLocker lock(&m_queueMutex);
            // Walking backwards keeps the remaining indices valid when an entry is removed.
            for (int i = m_queue.size() - 1; i >= 0; --i) {
                const QString name = m_queue.at(i);
                SFeatureSnapshot node;
                if (m_form->checkCommandDone(name, node)) {
                    // Removes the earliest equal name, which may lie before i. With A, B, A and A
                    // done at i = 2, entry 0 goes and B, A remain; i = 1 then checks the second A
                    // and i = 0 checks B, so none is skipped.
                    m_queue.removeAt(m_queue.indexOf(name));
                    // Makes sure the receiver gets the name that was queued, whatever the check
                    // left in the node.
                    node.name = name;
                    emit setDone(node);
                }
            }
        }
        // Sleeps outside the locked block, which gives other threads their chance at the queue
        // between passes.
        QThread::msleep(5);
    }
    LOG_AT(PELLOR_LEVEL_INFO, "CCommandParamDoneStatusThread run end");
}

// ---- form -------------------------------------------------------------------------------

CPropertyFeaturesForm::CPropertyFeaturesForm(CRvDevicePtr device, QWidget* parent)
    : QDialog(parent), ui(new Form), m_device(std::move(device)), m_waitDialog([this] { return new CWaitDialog(this); })
{
    // A function-local static runs the registration once per process, at the first form, and
    // before the queued connections below are used.
    static const int registered = registerMetaTypes();
    Q_UNUSED(registered);
    ui->setup(this);
    ui->retranslate(this);
    setWindowIcon(QIcon(QStringLiteral(":/images/Resources/logo.ico")));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        if (screen->geometry().width() < 1280)
            ui->scrollAreaWidgetContents->setMinimumWidth(500);
    // Links slots named on_object_signal to child widgets with matching object names, so the
    // widgets must exist by now. Renaming such a slot or its widget cuts the link without a
    // compile error.
    QMetaObject::connectSlotsByName(this);

    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->wxPropertyBrowser->setHeaderVisible(false);
    ui->wxPropertyBrowser->setNewItemsExpanded(false);
    ui->wxPropertyBrowser->setSkinName(QStringLiteral("Tavrin2.4"));

    ui->cbVisibility->addItem(tr("Beginner"));
    ui->cbVisibility->addItem(tr("Expert"));
    ui->cbVisibility->addItem(tr("Guru"));
    // A stored level outside the list is pulled into it: 7 becomes 2, -3 becomes 0.
    ui->cbVisibility->setCurrentIndex(qBound(0, CConfiguration::instance()->deviceCtrlVisibility, 2));
    ui->splitter->setStretchFactor(0, 3);
    ui->splitter->setStretchFactor(1, 1);

    connect(ui->wxPropertyBrowser, &QtAbstractPropertyBrowser::currentItemChanged, this,
            &CPropertyFeaturesForm::onPropertyBrowserItemChanged);

    // Managers and factories take the browser as their parent, so Qt frees them with it and the
    // destructor does not delete them. Booleans use an enumeration manager with two names.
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
    // The tree's enumeration editors are the program's combo boxes.
    const auto makeCombo = [](QWidget* parent) -> QComboBox* { return new CComboBoxEx(parent); };
    m_boolFactory->setComboMaker(makeCombo);
    m_enumFactory->setComboMaker(makeCombo);
    m_unitFloatFactory = new DecoratedDoubleSpinBoxFactory(b);
    b->setFactoryForManager(m_boolManager, m_boolFactory);
    b->setFactoryForManager(m_intManager, m_intFactory);
    b->setFactoryForManager(m_floatManager, m_floatFactory);
    b->setFactoryForManager(static_cast<QtStringPropertyManager*>(m_textManager), static_cast<QtAbstractEditorFactory<QtStringPropertyManager>*>(m_textFactory));
    b->setFactoryForManager(m_enumManager, m_enumFactory);
    b->setFactoryForManager(static_cast<QtStringPropertyManager*>(m_commandManager), static_cast<QtAbstractEditorFactory<QtStringPropertyManager>*>(m_commandFactory));
    b->setFactoryForManager(m_unitFloatManager, m_unitFloatFactory);

    // Queued although both ends live on the GUI thread: the slots run from the event loop after
    // the manager's call has returned, so changes made while a tree is built arrive after the
    // build.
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
    // Created here but not started, unlike the update and done threads.
    m_resetThread = new CDeviceResetThread;
    connect(m_resetThread, &CDeviceResetThread::device_reset, this, &CPropertyFeaturesForm::onDeviceReset, Qt::QueuedConnection);
    m_doneThread = new CCommandParamDoneStatusThread(this);
    connect(m_doneThread, &CCommandParamDoneStatusThread::setDone, this, &CPropertyFeaturesForm::OnPropertyDone, Qt::QueuedConnection);
    m_doneThread->start(QThread::InheritPriority);

    // Only the interval is set here; showEvent() and hideEvent() start and stop the timer.
    m_timer.setInterval(1000);
    m_loadThread = new CLoadPropertiesThread(this);
    // Comes after the connection of propertyLoadFinish, since a load that ended earlier would have
    // no slot to report to.
    startLoad();
    connect(this, &CPropertyFeaturesForm::signalResetEnable, this, &CPropertyFeaturesForm::onResetEnable);
}

CWaitDialog* CPropertyFeaturesForm::resetWaitDialog() const { return m_waitDialog.get(); }

CPropertyFeaturesForm::~CPropertyFeaturesForm()
{
    m_timer.stop();
    // Both loops are told to stop before either is waited for, so they wind down side by side.
    m_updateThread->stop();
    m_doneThread->stop();
    // A QThread must not be destroyed while it runs. The load thread has no stop flag, so closing
    // during a load waits for the read to end; wait() returns at once for a thread that was never
    // started.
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
    // Must come last, as the steps above still reach the browser through ui.
    delete ui;
}

QtTreePropertyBrowser* CPropertyFeaturesForm::browser() const { return ui->wxPropertyBrowser; }

void CPropertyFeaturesForm::startLoad()
{
    // The thread reports the end of a load before it has returned: a reload right
    // after the report waits for it, else start() would do nothing and the load never end.
    m_loadThread->wait();
    // Stays true until OnPropertyLoadFinish() has built the rows; reloadProperties() refuses a
    // second load meanwhile.
    m_bLoading = true;
    // Remembers the setting this load was started under, for reloadProperties() to compare with.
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
    // Taken only for the hand-over, after the slow read. A failed read is stored too, so the GUI
    // side still finishes the load and clears m_bLoading.
    QMutexLocker lock(&m_snapshotMutex);
    m_loadedRoot = std::move(root);
}

void CPropertyFeaturesForm::OnPropertyLoadFinish()
{
    SFeatureSnapshot root;
    {
        QMutexLocker lock(&m_snapshotMutex);
        root = std::move(m_loadedRoot);
        // Moving empties the strings and lists but leaves plain fields such as valid as they were,
        // so a fresh snapshot is put in their place.
        m_loadedRoot = SFeatureSnapshot();
    }
    buildTree(std::make_shared<const SFeatureSnapshot>(std::move(root)));
    m_bLoading = false;
    emit showGenParamFinish(m_device);
}

void CPropertyFeaturesForm::buildTree(const SFeatureSnapshot& root)
{
    // Copies the tree, because the form keeps it beyond this call while the caller's object may
    // go.
    buildTree(std::make_shared<const SFeatureSnapshot>(root));
}

void CPropertyFeaturesForm::buildTree(std::shared_ptr<const SFeatureSnapshot> tree)
{
    // Has to precede the assignment below, since clearBuild() also resets m_builtRoot.
    clearBuild();
    m_builtRoot = std::move(tree);
    m_boolNames = QStringList{boolEntryText("False"), boolEntryText("True")};
    const SFeatureSnapshot& root = *m_builtRoot;
    if (root.valid && !root.children.empty()) {
        // Serves as the container of the top rows: applyVisibilityLevel() passes only its
        // sub-properties to the browser. The loop below therefore starts with the first child
        // again.
        m_pRootProperty = addGroupProperty(root.children.front());
        if (!m_pRootProperty) {
            LOG_ERROR("addGroupProperty get root fail");
        } else {
            for (const SFeatureSnapshot& child : root.children)
                getGenProperty(child, m_pRootProperty);
        }
    }
    // applyVisibilityLevel() sets this back to true only if there is a root property, so editing
    // stays off after a failed load.
    m_bEnableEdit = false;
    applyVisibilityLevel(ui->cbVisibility->currentIndex());
}

// Clears the view first, then the properties in their managers, then the node tree and the hashes
// keyed to them. A QtProperty pointer obtained earlier must not be used after this.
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
    // Hidden while rows are added and filtered, so the view is not redrawn for each step.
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
    // Adding the first item to an empty combo box already selects index 0 and calls this slot. The
    // count is 1 then, so the stored level is not overwritten before the constructor has read it.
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
        // Moves to the highest level so that the level does not hide matches. This runs the combo
        // box slot, which also stores 2 as the user's level; emptying the search text does not
        // switch back.
        ui->cbVisibility->setCurrentIndex(2);
    }
    b->setUpdatesEnabled(false);
    b->setFilterText(text);
    b->setUpdatesEnabled(true);
}

// One open top row is enough to make the click close everything: with 1 of 5 open, all 5 close
// with their descendants, and the next click opens them all.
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

// Works through the descendants only; the caller sets the state of the item itself.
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
    // Reads the feature from the camera at once, after the description pane has been filled with
    // the tool tip as it stood.
    UpdateParameter(getPropertyName(item->property()));
}

// Returns false only while a load is running. True can mean nothing to do, a load started, or a
// request noted for later.
bool CPropertyFeaturesForm::reloadProperties()
{
    if (m_bLoading)
        return false;
    if (CConfiguration::instance()->showChunkData == m_bChunkDataAtLoad) {
        // Switching the setting there and back before a reload leaves nothing to do, so an earlier
        // request is withdrawn.
        m_bReloadPending = false;
        return true;
    }
    if (isVisible()) {
        // applyVisibilityLevel() shows the browser again once the new rows are built.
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
            // Must be found before retranslate(), because the row still shows the old language and
            // the search uses the old names.
            const int index = info.indexOf(p->valueText());
            p->setPropertyName(shown);
            info.retranslate(m_device);
            m->setEnumNames(p, info.displayNames);
            // setEnumNames() resets the selection, so the index is put back afterwards. A row on
            // True keeps index 1 and now shows the new word for it.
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
    // QDialog would close on Escape; returning here keeps the form open.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void CPropertyFeaturesForm::showEvent(QShowEvent* event)
{
    // start() on a running timer would begin its interval anew, hence the test.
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
    // A name can have several rows, so the first one that belongs to the wanted manager is
    // returned.
    for (QtProperty* p : m_propertiesByName.value(name))
        if (p->propertyManager() == manager)
            return p;
    return nullptr;
}

QtProperty* CPropertyFeaturesForm::propertyByName(const QString& name) const
{
    // Takes the first row of that name whatever its manager; use findProperty() where the kind
    // matters.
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
    // Gives the feature name, not the translated text of the row. Null or unrecorded properties
    // give an empty string, which callers have to expect.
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
    // Goes from text to index to symbol: a boolean shown by its translated word for True gives
    // index 1 and then "True". Text that matches nothing gives -1 and so an empty string.
    const QString symbol = it->symbolAt(it->indexOf(text));
    if (symbol.isEmpty())
        LOG_ERROR("getPropertyName find pProperty index fail");
    return symbol;
}
