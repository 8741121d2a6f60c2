// The feature tree of one connected camera: every visible feature node as a row,
// grouped by category, with editors, a name filter, a visibility level, a
// description pane, expand and reset buttons. Loading, refreshing and the
// command-done checks run on worker threads that only read the camera; the
// properties are built and changed on the GUI thread.
#pragma once

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Dialogs/MadeOnUse.h"
#include "UnitDeviceProperty/FeatureSnapshot.h"

#include <QDialog>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

class CDeviceResetThread;
class QtProperty;
class QtBrowserItem;
class QtAbstractPropertyManager;
class QtGroupPropertyManager;
class QtDoublePropertyManager;
class QtEnumPropertyManager;
class QtStringPropertyManager;
class QtDoubleSpinBoxFactory;
class QtEnumEditorFactory;
class QtLineEditFactory;
class QtPushButtonFactory;
class QtTreePropertyBrowser;
class DecoratedDoublePropertyManager;
class DecoratedDoubleSpinBoxFactory;
class CWaitDialog;
class CPropertyFeaturesForm;

// What the form keeps of every property it built.
struct SParamControlInfo {
    QString name;
    int type = 0;
    std::vector<Corvan::GenICam::SEnumEntry> entries;
    QStringList displayNames;

    // `boolNames`: the shown names of a boolean's two values, when the caller has them.
    void readNode(const CRvDevicePtr& device, const featuretree::SFeatureSnapshot& node,
                  const QStringList* boolNames = nullptr);
    int indexOf(const QString& text) const;
    void retranslate(const CRvDevicePtr& device);
    QString symbolAt(int index) const;
};

QString boolEntryText(const QString& name);

class CLoadPropertiesThread : public QThread {
    Q_OBJECT
public:
    explicit CLoadPropertiesThread(CPropertyFeaturesForm* form) : m_form(form) {}

protected:
    void run() override;

private:
    CPropertyFeaturesForm* m_form;
    QMutex m_mutex;
};

// A worker of the form that works through a queue of feature names.
class CFeatureQueueThread : public QThread {
    Q_OBJECT
public:
    explicit CFeatureQueueThread(CPropertyFeaturesForm* form) : m_form(form) {}
    QStringList queue() const;
    int queued() const { return queue().size(); }
    void stop() { m_run = false; }

protected:
    CPropertyFeaturesForm* m_form;
    mutable QMutex m_queueMutex;
    QStringList m_queue;
    std::atomic<bool> m_run{true};
};

class CUpdateParamThread : public CFeatureQueueThread {
    Q_OBJECT
public:
    using CFeatureQueueThread::CFeatureQueueThread;
    void replaceQueue(const QStringList& names);
    QString takeFirst();

protected:
    void run() override;
};

class CCommandParamDoneStatusThread : public CFeatureQueueThread {
    Q_OBJECT
public:
    using CFeatureQueueThread::CFeatureQueueThread;
    void enqueue(const QString& name);

signals:
    // The command was checked: its row is done; carries the node as read.
    void setDone(const featuretree::SFeatureSnapshot& node);

protected:
    void run() override;
};

class CPropertyFeaturesForm : public QDialog {
    Q_OBJECT
public:
    CPropertyFeaturesForm(CRvDevicePtr device, QWidget* parent = nullptr);
    ~CPropertyFeaturesForm() override;

    bool reloadProperties();
    void retranslateUi();

    CRvDevicePtr device() const { return m_device; }
    QtTreePropertyBrowser* browser() const;
    bool isLoading() const { return m_bLoading; }

    QtProperty* findProperty(QtAbstractPropertyManager* manager, const QString& name) const;
    QString getPropertyName(QtProperty* property) const;
    QString getPropertyValu(QtProperty* property, const QString& text) const;
    // Finds a property by feature name in any manager.
    QtProperty* propertyByName(const QString& name) const;
    const QHash<QtProperty*, SParamControlInfo>& paramMap() const { return m_mapParamToControl; }

    // Builds the properties of a node tree read by the load thread (GUI thread);
    // the properties and records of an earlier build go first. The form keeps the
    // tree while its properties live: their tool tips are made from it when first read.
    void buildTree(std::shared_ptr<const featuretree::SFeatureSnapshot> root);
    void buildTree(const featuretree::SFeatureSnapshot& root);
    // Puts a refreshed node into its row (GUI thread).
    void applyRefresh(const featuretree::SFeatureSnapshot& node);
    // Refresh of one feature from the camera, at once, on the GUI thread.
    void UpdateParameter(const QString& name);
    // Reads one feature for a refresh: the update thread's step, under the form mutex.
    featuretree::SFeatureSnapshot readForRefresh(const QString& name);
    bool checkCommandDone(const QString& name, featuretree::SFeatureSnapshot& node);

    CUpdateParamThread* updateThread() const { return m_updateThread; }
    CCommandParamDoneStatusThread* doneThread() const { return m_doneThread; }
    CDeviceResetThread* resetThread() const { return m_resetThread; }
    // Made when first needed.
    CWaitDialog* resetWaitDialog() const;
    QTimer* autoUpdateTimer() { return &m_timer; }

    // Managers, for the look-ups of the refresh and for tests.
    QtGroupPropertyManager* categoryManager() const { return m_categoryManager; }
    QtEnumPropertyManager* boolManager() const { return m_boolManager; }
    QtDoublePropertyManager* intManager() const { return m_intManager; }
    QtDoublePropertyManager* floatManager() const { return m_floatManager; }
    QtStringPropertyManager* textManager() const { return m_textManager; }
    QtEnumPropertyManager* enumManager() const { return m_enumManager; }
    QtStringPropertyManager* commandManager() const { return m_commandManager; }
    DecoratedDoublePropertyManager* unitFloatManager() const { return m_unitFloatManager; }
    QtPushButtonFactory* commandFactory() const { return m_commandFactory; }

    bool m_bReloadPending = false;

signals:
    void propertyLoadFinish();
    void showGenParamFinish(CRvDevicePtr device);
    void signalResetEnable(bool enable);
    void signalAutoTrainning(CRvDevicePtr device, QString name, bool flag);
    void refreshRead(const featuretree::SFeatureSnapshot& node);

public slots:
    void loadProperties();
    void OnPropertyLoadFinish();
    void on_cbVisibility_currentIndexChanged(int index);
    void on_lineEditKey_textChanged(const QString& text);
    void on_btnExpand_clicked();
    void expandChildren(QtBrowserItem* item);
    void collapseChildren(QtBrowserItem* item);
    void onPropertyBrowserItemChanged(QtBrowserItem* item);
    void OnAutoUpdateTimer();
    void onCommandPropertyClicked(QtProperty* property, bool checked);
    void OnPropertyDone(const featuretree::SFeatureSnapshot& node);
    void on_btnReset_clicked();
    void onDeviceReset(int result);
    void onResetEnable(bool enable);

private slots:
    void onBoolPropertyValueChanged(QtProperty* property, int value);
    void onIntPropertyValueChanged(QtProperty* property, double value);
    void onDoublePropertyValueChanged(QtProperty* property, double value);
    void onDecDoublePropertyValueChanged(QtProperty* property, double value);
    void onEnumPropertyValueChanged(QtProperty* property, int value);
    void onStringPropertyValueChanged(QtProperty* property, const QString& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Form;
    friend class CLoadPropertiesThread;

    void applyVisibilityLevel(int level);
    void clearBuild();
    void startLoad();
    QtProperty* getGenProperty(const featuretree::SFeatureSnapshot& node, QtProperty* parent);
    QtProperty* createProperty(QtAbstractPropertyManager* manager, const featuretree::SFeatureSnapshot& node,
                               bool writable);
    QtProperty* addIntProperty(const featuretree::SFeatureSnapshot& node);
    QtProperty* addERepresentProperty(const featuretree::SFeatureSnapshot& node);
    QtProperty* addDoubleProperty(const featuretree::SFeatureSnapshot& node);
    QtProperty* addDecDoubleProperty(const featuretree::SFeatureSnapshot& node);
    QtProperty* addEnumProperty(const featuretree::SFeatureSnapshot& node);
    QtProperty* addBoolProperty(const featuretree::SFeatureSnapshot& node);
    QtProperty* addStringProperty(const featuretree::SFeatureSnapshot& node);
    QtProperty* addCmdProperty(const featuretree::SFeatureSnapshot& node);
    QtProperty* addGroupProperty(const featuretree::SFeatureSnapshot& node);
    QtProperty* addRegProperty(const featuretree::SFeatureSnapshot& node);
    void markOutOfRange(QtProperty* property, bool outOfRange, const QString& toolTip);
    void markOutOfRangeAtCreation(QtProperty* property, bool outOfRange);

    void UpdateIntParameter(const featuretree::SFeatureSnapshot& node);
    void UpdateFloatParameter(const featuretree::SFeatureSnapshot& node);
    void UpdateEnumParameter(const featuretree::SFeatureSnapshot& node);
    void UpdateBoolParameter(const featuretree::SFeatureSnapshot& node);
    void UpdateStringParameter(const featuretree::SFeatureSnapshot& node);
    void UpdateERepresentParameter(const featuretree::SFeatureSnapshot& node);
    void UpdateCmdParameter(const featuretree::SFeatureSnapshot& node);
    void updatePropertyToolTip(const featuretree::SFeatureSnapshot& node, QtProperty* property, int typeCode);
    void updatePropertyState(const featuretree::SFeatureSnapshot& node, QtProperty* property, bool readFailed);
    void setSpecialIntValue(QtProperty* property, const QString& name, const QString& text, uint32_t representation);
    void restoreSpecialText(QtProperty* property, const QString& name);

    Form* ui;
    CRvDevicePtr m_device;
    bool m_bEnableEdit = false;
    bool m_bLoading = false;
    mutable QMutex m_mutex;

    QtGroupPropertyManager* m_categoryManager = nullptr;
    QtEnumPropertyManager* m_boolManager = nullptr;
    QtDoublePropertyManager* m_intManager = nullptr;
    QtDoublePropertyManager* m_floatManager = nullptr;
    QtStringPropertyManager* m_textManager = nullptr;
    QtEnumPropertyManager* m_enumManager = nullptr;
    QtStringPropertyManager* m_commandManager = nullptr;
    DecoratedDoublePropertyManager* m_unitFloatManager = nullptr;
    QtEnumEditorFactory* m_boolFactory = nullptr;
    QtDoubleSpinBoxFactory* m_intFactory = nullptr;
    QtDoubleSpinBoxFactory* m_floatFactory = nullptr;
    QtLineEditFactory* m_textFactory = nullptr;
    QtEnumEditorFactory* m_enumFactory = nullptr;
    QtPushButtonFactory* m_commandFactory = nullptr;
    DecoratedDoubleSpinBoxFactory* m_unitFloatFactory = nullptr;

    QtProperty* m_pRootProperty = nullptr;
    std::shared_ptr<const featuretree::SFeatureSnapshot> m_builtRoot;
    // The shown names of False and True during a build (one list shared by every row).
    QStringList m_boolNames;
    QTimer m_timer;
    CUpdateParamThread* m_updateThread = nullptr;
    CCommandParamDoneStatusThread* m_doneThread = nullptr;
    CLoadPropertiesThread* m_loadThread = nullptr;
    CDeviceResetThread* m_resetThread = nullptr;
    tavrin::MadeOnUse<CWaitDialog> m_waitDialog;
    QHash<QtProperty*, SParamControlInfo> m_mapParamToControl;
    QHash<QString, QList<QtProperty*>> m_propertiesByName;
    bool m_bChunkDataAtLoad = false;

    // The load thread's result, handed to the GUI thread.
    QMutex m_snapshotMutex;
    featuretree::SFeatureSnapshot m_loadedRoot;
};
