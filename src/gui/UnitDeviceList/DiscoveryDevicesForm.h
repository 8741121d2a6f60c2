// The device list panel: cameras by interface and favourites list, their status
// icons and action strips, the information pane of the selected camera, sorting,
// searching, multi-selection, the refresh cycle and the favourites file. Favourites,
// refresh timing, information pane, action strip and notices are classes of their own
// (DeviceFavourites.h, DeviceListRefresh.h, DeviceInfoPane.h, DeviceRowStrip.h,
// DeviceNotices.h) that the panel holds and wires.
#pragma once

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UIComponent/Dialogs/MadeOnUse.h"
#include "UnitDeviceList/SortTreeWidgetItem.h"
#include "Utils/Constants.h"

#include <QHash>
#include <QIcon>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class CDiscoveryRootForm;
class CDiscoveryIconForm;
class CWaitDialog;
class BatchThread;
class CDeviceFavourites;
class CDeviceInfoPane;
class CDeviceListRefresh;
class CDeviceRowStrip;
class IUsbAdapterTool;

class CDiscoveryDevicesForm : public QWidget, public CObserver {
    Q_OBJECT
public:
    // Item data roles of column 1.
    static constexpr int KeyRole = SortTreeWidgetItem::KeyRole;
    static constexpr int SortInfoRole = SortTreeWidgetItem::SortInfoRole;
    // Column 0: set on a device row until its icon form is made.
    static constexpr int OwesIconFormRole = Qt::UserRole + 21;
    enum StatusIcon { IconError, IconConnected, IconNormal, IconAcquisition, IconWarn, IconOffLine, IconCount };

    explicit CDiscoveryDevicesForm(QWidget* parent = nullptr);
    ~CDiscoveryDevicesForm() override;

    void update(CRvMessagePtr message) override;

    void setCurrentDevice(CRvDevicePtr device);
    bool isMultiSelect() const;
    // Wide enough for the rows of the shipped readers, model and address, beside a scroll bar.
    QSize sizeHint() const override;
    void retranslateUi();

    // Row queries.
    QString getDeviceKey(QTreeWidgetItem* item) const;
    int getDeviceType(QTreeWidgetItem* item) const;
    QTreeWidgetItem* findDeviceItem(const CRvDevicePtr& device) const;
    // The device of a key: from the map of a rebuild while one runs, else from the manager.
    CRvDevicePtr findDevice(const QString& key) const;
    void loadItemIcon(QTreeWidgetItem* item);
    void refleshDeviceInfo(QTreeWidgetItem* item);
    // Shows a field row of an information section (CDeviceInfoPane::updateDeviceInfoItem).
    void updateDeviceInfoItem(QTreeWidgetItem* section, const QString& label, const QString& value);
    bool isRootItem(QTreeWidgetItem* item) const;
    bool isValidIp(QTreeWidgetItem* item) const;
    bool isUsbInstallDriver(QTreeWidgetItem* item) const;
    bool isUSB3Interface(QTreeWidgetItem* item) const;
    QString getUSBSpeed(QTreeWidgetItem* item) const;
    static QString sortKeyName(int key);
    static QString accessStatusName(int status);

    // Refresh and discovery.
    void onRefreshTimer();
    void refleshUSBVirtualNetCar();
    void updateDeviceList(const QMap<QString, CRvDevicePtr>& devices);
    void on_Reconnect(const QMap<QString, CRvDevicePtr>& devices);
    void addRemoteCamera();
    void showUnicastFail();

    // Favourites.
    // Favourite lists from `path` (empty: the program's own file): at most kMaxCollectBytes
    // bytes, kMaxCollectLists lists and kMaxCollectDevices devices in all. A file beyond
    // them changes nothing (false); an unreadable one changes nothing either (true).
    static constexpr qint64 kMaxCollectBytes = 1 << 20;
    static constexpr int kMaxCollectLists = 256;
    static constexpr int kMaxCollectDevices = 4096;
    CDeviceFavourites& favourites() const { return *m_favourites; }
    QJsonObject getCollectItemFromConf(const QString& path);
    bool readCollectRootsByConf(const QString& path);
    void writeCollectRootsToConf(const QString& path);
    void getSelectedDeviceItems(std::vector<QTreeWidgetItem*>& out) const;
    void addCollectDeviceItem(QTreeWidgetItem* root, const QString& name, const QString& key, const SDeviceSortInfo& info);
    void addItemsToCollectRoot(QTreeWidgetItem* root, const std::vector<QTreeWidgetItem*>& items);
    bool updateCollectDeviceItem(int deviceType, const QString& name, const QString& key, const SDeviceSortInfo& info);
    static QString defaultCollectPath();

    // Seams: monotonic clock in milliseconds, USB adapter step, reconnect delay.
    void setClock(std::function<qint64()> msNow);
    void setUsbAdapterTool(std::shared_ptr<IUsbAdapterTool> tool);
    void setReconnectDelayMs(int ms);
    // Runs a context menu at a global position (QMenu::exec unless replaced).
    void setMenuRunner(std::function<void(QMenu*, const QPoint&)> runner);

    void modifyIP(QTreeWidgetItem* item);
    BatchThread* batchThread() const { return m_batchThread; }
    QMenu* deviceMenu() const { return m_deviceMenu; }
    QMenu* groupMenu() const { return m_groupMenu; }
    QMenu* collectMenu() const { return m_collectMenu; }
    // The busy dialog of connect all, disconnect all and batch work; made when first needed.
    CWaitDialog* waitDialog() const;

    // Looking inside (tests, benchmark).
    QTreeWidget* deviceList() const;
    QTreeWidget* deviceInfo() const;
    QTreeWidgetItem* interfaceGroup(int itemType) const { return m_interfaceGroups.value(itemType); }
    const QList<QTreeWidgetItem*>& collectRoots() const;
    QTreeWidgetItem* interfaceSection() const;
    QTreeWidgetItem* deviceSection() const;
    QTreeWidgetItem* stripRow() const;
    QTreeWidgetItem* hoveredRow() const;
    QTreeWidgetItem* selectedRow() const { return m_selectedRow; }
    void setSelectedRow(QTreeWidgetItem* item) { m_selectedRow = item; }
    QTimer* refreshTimer() const;
    int refreshGap() const;
    bool isRefreshAllowed() const;
    QString remoteAddress() const { return m_remoteAddress; }
    QActionGroup* sortGroup() const { return m_sortGroup; }
    QPushButton* button(const char* objectName) const;
    QCheckBox* multiSelectBox() const;
    QCheckBox* allSelectBox() const;
    QLineEdit* searchEdit() const;
    // Decoded at the first use: the start draws the window before any reader is listed.
    const QIcon& statusIcon(StatusIcon which) const;
    // Which of the six status icons a row shows, or -1.
    int rowIcon(QTreeWidgetItem* item) const;
    CDiscoveryRootForm* rootForm(QTreeWidgetItem* item) const;
    CDiscoveryIconForm* iconForm(QTreeWidgetItem* item) const;
    // Device rows get their icon form when they come into view, or here when asked for.
    CDiscoveryIconForm* ensureIconForm(QTreeWidgetItem* item);
    // Icon forms made so far.
    int iconFormCount() const;
    static QString statusIconFile(StatusIcon which);

    // Rows the panel's parts make and delete.
    SortTreeWidgetItem* makeDeviceRow(QTreeWidgetItem* parent, int type, const QString& name, const QString& key,
                                      const SDeviceSortInfo& info);
    // Drops every reference to a row about to be deleted.
    void forgetRow(QTreeWidgetItem* item);

signals:
    void discoveryDevicesFinished();
    void openDeviceSuccess(CRvDevicePtr device);
    void closeDeviceSuccess(CRvDevicePtr device);
    void select_device(CRvDevicePtr device);
    void sigChangeModel(EN_WORK_MODEL model);
    void signalSaveConfFile();
    void update_receive(CRvMessagePtr message);
    void open_config_triggered();
    void save_config_triggered();
    void sizeChanged(QSize size);
    void signalPropertyWindow();

public slots:
    void OnUpdateReceive(CRvMessagePtr message);
    void on_OpenDeviceSuccess(CRvDevicePtr device);
    void on_CloseDeviceSuccess(CRvDevicePtr device);
    void onRefreshAccessStatus(CRvDevicePtr device);
    void on_deviceList_itemClicked(QTreeWidgetItem* item, int column);
    void on_deviceList_itemEntered(QTreeWidgetItem* item, int column);
    void on_deviceList_itemDoubleClicked(QTreeWidgetItem* item, int column);
    void on_deviceInfo_itemDoubleClicked(QTreeWidgetItem* item, int column);
    void onRootItemClicked(bool expand);
    void onDeviceInfoInterfaceClicked(bool expand);
    void onDeviceInfoDeviceClicked(bool expand);
    void on_btn_MultiSel_clicked();
    void on_btn_AllSel_clicked();
    void on_lineEdit_Search_textChanged(const QString& text);
    void onSaveCfg(bool value);
    void onActionOpenConfigTriggered();
    void onActionSaveConfigTriggered();
    void onActionFeatureTree();
    void on_reflesh_clicked();
    void on_discoveryDevicesFinished();
    // Device actions.
    void on_connectDevice();
    void on_disconnectDevice();
    void on_modifyIp();
    void on_ActionForceIpTriggered();
    void on_singleDeviceConfig();
    void on_btnConnectAll_clicked();
    void on_disconnectAll_clicked();
    void connectAllBegin();
    void connectAllFinished(int tag);
    void connectDeviceFinished(CRvDevicePtr device, bool result);
    void connectDeviceSkipped(CRvDevicePtr device, int reason);
    void onCloseAllBegin();
    void onCloseAllFinished(int tag);
    void ShowContextMenu(const QPoint& pos);
    void on_rootItem_rightClicked(const QPoint& pos);
    void onActionSetDevUserIDTriggered();
    // A non-modal notice that a connected camera stopped answering and was closed.
    // Notices name the camera as the list does ("model [address]").
    void showLostNotice(const QString& cameraName);
    void showSilentStreamNotice(const QString& cameraKey, const QString& cameraName);
    void onActionSaveGenICamXml();
    void on_btn_Copyinfo_clicked();
    void onActionConnectTriggered();
    void onActionPlayTriggered();
    // Favourites.
    void on_btn_Collect_clicked();
    void on_btn_ExportCollect_clicked();
    void on_btn_ImportCollect_clicked();
    void onActionAddToCollectListTriggerd();
    void onActionRemoveDeviceTriggered();
    // Batch parameter files.
    void onActionImportTriggered();
    void onActionExportTriggered();
    void onBatchFinished(QStringList failed, QStringList userSetFailed, QStringList failedFeatures, bool single);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Form;

    void buildForm();
    void initDeviceTree();
    // Column 0 as wide as what it holds: the status icon, the check box while several
    // rows can be chosen, and the two marks; the name has the rest.
    int iconColumnWidth() const;
    void fitIconColumn();
    void initContextMenus();
    void connectFormSignals();
    void createRootItem(int itemType);
    void sortDeviceItems();
    void refreshRowWidgets();
    void refreshAllIcons();
    void checkGroupHeaders();
    void refreshDeviceState(const CRvDevicePtr& device);
    void setStreamIcon(const CRvDevicePtr& device, bool grabbing);
    // Sets the row's status mark and its tool tip: what the mark says and, for a
    // warning or an error, why (`why`: an untranslated text of this class).
    void setRowIcon(QTreeWidgetItem* item, StatusIcon which, const char* why = nullptr);
    void setRowIconTip(QTreeWidgetItem* item);
    void loadGigEItemIcon(QTreeWidgetItem* item);
    void loadUsbItemIcon(QTreeWidgetItem* item);
    void loadCLItemIcon(QTreeWidgetItem* item);
    void loadPCIeItemIcon(QTreeWidgetItem* item);
    void loadConnectedIcon(QTreeWidgetItem* item, const CRvDevicePtr& device);
    void clearOtherButtonStrips(QTreeWidgetItem* keep);
    void removeButtonStrip(QTreeWidgetItem* item);
    void disableButtonStrip(QTreeWidgetItem* item);
    void refleshConnectStatInfo(QTreeWidgetItem* item);
    void refleshDisconnectStatInfo(QTreeWidgetItem* item);
    void refleshDeviceAccessControlInfo(QTreeWidgetItem* item);
    void refleshIpValidStatInfo(QTreeWidgetItem* item);
    void refleshUsbDisconnectStatInfo(QTreeWidgetItem* item);
    void addDeviceItem(int groupType, const QString& name, const QString& key, const SDeviceSortInfo& info);
    void forEachChildRow(const std::function<void(QTreeWidgetItem*)>& fn) const;
    // Makes the icon forms of the device rows in view.
    void makeIconFormsInView();
    QList<QTreeWidgetItem*> allGroups() const;
    void runMenu(QMenu* menu, const QPoint& globalPos);
    void ensureBatchThread();
    QStringList selectedKeys() const;
    void runBatch(int mode, const QString& file, const QString& waitText);
    CRvDevicePtr deviceOf(QTreeWidgetItem* item) const;

    Form* ui = nullptr;
    QMap<int, QTreeWidgetItem*> m_interfaceGroups;
    std::unique_ptr<CDeviceFavourites> m_favourites;
    std::unique_ptr<CDeviceRowStrip> m_strip;
    CDeviceInfoPane* m_infoPane = nullptr;
    CDeviceListRefresh* m_refresh = nullptr;
    QTreeWidgetItem* m_selectedRow = nullptr;
    mutable QIcon m_icons[IconCount];
    QActionGroup* m_sortGroup = nullptr;
    QMenu* m_sortMenu = nullptr;
    QMenu* m_groupMenu = nullptr;
    QMenu* m_deviceMenu = nullptr;
    QAction* m_actionAddRemote = nullptr;
    QMenu* m_collectMenu = nullptr;
    QAction* m_actionRenameUserId = nullptr;
    QAction* m_actionCreateList = nullptr;
    QAction* m_actionRemoveFromList = nullptr;
    std::function<void(QMenu*, const QPoint&)> m_menuRunner;
    QAction* m_actionImport = nullptr;
    QAction* m_actionExport = nullptr;
    tavrin::MadeOnUse<CWaitDialog> m_waitDialog;
    BatchThread* m_batchThread = nullptr;

    bool m_inRebuild = false;
    bool m_makingIconForms = false;
    QString m_remoteAddress = QStringLiteral("0.0.0.0");
    bool m_saveCfg = false;

    QHash<QString, QTreeWidgetItem*> m_rowIndex; // interface-group rows by key during a rebuild
    struct SnapshotRow {
        CRvDevicePtr device;
        int kind = 0; // 1 GigE .. 4 PCIe
    };
    const QMap<QString, CRvDevicePtr>* m_snapshot = nullptr; // the devices of the rebuild that runs
    QHash<QString, SnapshotRow> m_snapshotRows;              // those listed, by camera key
    CRvDevicePtr m_connectAllLast; // selected when "Connect all" is done
    QList<CRvDevicePtr> m_connectAllOpened; // the readers "Connect all" opened
    // Once the streams "Connect all" started have started or been refused: its one message.
    void reportConnectAllWhenSettled(qint64 waitedMs);
    QStringList m_connectAllRefusals; // the row connect's messages for readers it skipped
    int m_closeAllWait = 0; // counts the waits of "Disconnect all"; a bound of an earlier one is stale
    // The bound of the "Disconnect all" box has passed: the readers still closing are named
    // and end in the background.
    void onCloseAllBound(int wait);
    // The row connect's message for a CRvDevice::EOpenRefusal; empty for none.
    QString openRefusalText(int refusal, const QString& escapedKey) const;
    // The readers "Connect all" left closed that a row's connect would refuse, in one box.
    void showConnectAllRefusals();
    // A reader named as its row names it, for a message.
    QString readerName(const CRvDevicePtr& device) const;
};
