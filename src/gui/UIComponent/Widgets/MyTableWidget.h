// Table of every multi-configuration parameter of one camera: one column per
// "ConfigSelector" entry, one row per parameter of "MultiConfigSwitchControl",
// an editor in every cell that writes into its own configuration.
#pragma once

#include "LogicProcessor/Device/ParamInfo.h"
#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QComboBox>
#include <QHash>
#include <QDoubleSpinBox>
#include <QMap>
#include <QPointer>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>

#include <atomic>
#include <memory>

struct updateParamItem;
using updateParamItemPtr = std::shared_ptr<updateParamItem>;

// One cell: a parameter as read under one configuration.
struct configParam {
    int32_t row = 0;
    int32_t column = 0;
    SParamInfo info{};
    QPointer<QWidget> editor; // the cell's container
};
using configParamPtr = std::shared_ptr<configParam>;

// Holds the main switch off and the parameter-invalid flag set for its lifetime.
class CMainSwitchAdapter {
public:
    explicit CMainSwitchAdapter(CRvDevicePtr device);
    ~CMainSwitchAdapter();
    CMainSwitchAdapter(const CMainSwitchAdapter&) = delete;
    CMainSwitchAdapter& operator=(const CMainSwitchAdapter&) = delete;

private:
    CRvDevicePtr m_device;
    bool m_wasOn = false;
};

// Cell editors: the mouse wheel changes nothing.
class mySpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

protected:
    void wheelEvent(QWheelEvent*) override {}
};

class myDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    void wheelEvent(QWheelEvent*) override {}
};

class myComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    // The pop-up's items are drawn by a styled item delegate. It is installed when the
    // pop-up first opens: making the pop-up of every cell up front dominates the grid build.
    void showPopup() override;

protected:
    void wheelEvent(QWheelEvent*) override {}

private:
    bool m_delegateSet = false;
};

class MyTableWidget : public QTableWidget {
    Q_OBJECT
public:
    explicit MyTableWidget(QWidget* parent = nullptr);
    ~MyTableWidget() override;

    // --- data (worker thread while the panel loads)
    void setDevice(CRvDevicePtr device);
    bool loadAllData();
    bool switchUserSetData();
    bool initHListHead();
    bool initParamList();
    bool loadConfigData();
    void findParam(const QString& paramName, const QString& configName, configParamPtr& out) const;
    QStringList configNameList() const { return configNames; }
    int getProgress() const { return progress.load(); }
    void setStopLoading(bool stop) { stopLoading = stop; }
    // While set (from the GUI thread, around a user-set reload), parameter updates are dropped.
    void setReloading(bool on) { reloading = on; }
    int rowCountOfParams() const { return paramCount; }
    QStringList generalParamList() const { return generalParams; }
    QMap<QString, QStringList> groupParamMap() const { return groupParams; }
    QStringList allParamList() const { return allParams; }
    QStringList loadedConfigs() const { return configRows.keys(); }

    // --- view (GUI thread)
    void init();
    void initTable();
    void createParamWidget(const configParamPtr& record, bool shade);
    // A cell's container is made when the cell first comes into view, or here when asked
    // for; the record's editor, or null when the record gets none.
    QWidget* ensureCellWidget(const configParamPtr& record);
    // Cells laid out with their containers so far.
    int cellWidgetCount() const { return madeCells; }
    void retranslateUi();
    QTableWidget* headerTableWidget() const { return headerTable; }

    // --- editing and updates
    void OnUpdateReceive(CRvMessagePtr message);
    void updateParamWidget(const configParamPtr& record);
    void updateAllParamWidgets();
    void updateParamWidgetFromItem(const QPointer<QWidget>& editor, const updateParamItem& item);
    void setParamWidgetsEnabled(bool on);
    void setCodeParamWidgetsEnabled(bool on);
    void onMainSwitchChanged(bool on);
    void onWorkModeChanged(bool notPreview);
    void shadeCellWidget(QWidget* container);

    static const QColor& shadeColor();

signals:
    void update_receive(CRvMessagePtr message);

public slots:
    void onBoolParamChange(int index);
    void onDoubleParamChange();
    void onEnumParamChange(int index);
    void onIntParamChange();
    void onCommandClicked();
    void onUpdateParam(CRvMessagePtr message);
    void onItemClicked(QTableWidgetItem* item);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

public:
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    void initHeaderTable();
    void initTableView();
    // Makes the containers of the cells in (or just beyond) the view.
    void makeCellsInView();
    void makeCell(const configParamPtr& record, int column, const QString& config);
    void updateHeaderTableGeometry();
    int makeItems(const CRvDevicePtr& device, const QStringList& names, QList<configParamPtr>& rows, int& row,
                  int column);
    int makeItem(const CRvDevicePtr& device, const QString& name, configParamPtr& out, int row, int column);
    int refreshItem(const CRvDevicePtr& device, const configParamPtr& record);
    // Selects the editor's configuration, writes through `write`, selects the previous one.
    template <typename Write>
    void writeCell(QWidget* editor, const char* function, Write write);
    QWidget* findEditor(QWidget* container, int type, const QString& name) const;
    void showRecordValues(QWidget* editor, const SParamInfo& info);
    void showItemValues(QWidget* container, const updateParamItem& item);
    void connectEditor(QWidget* editor, int type, bool on);
    QString childText(const QString& parent, const QString& child) const;
    QString nameText(const QString& key) const;

    QTableWidget* headerTable = nullptr;

    CRvDevicePtr device;
    QStringList configNames;
    QStringList excludedParams;
    QStringList generalParams;
    QMap<QString, QStringList> groupParams;
    QStringList allParams;
    int paramCount = 0;
    QMap<QString, QList<configParamPtr>> configRows;
    std::atomic<int> progress{0};
    std::atomic<bool> stopLoading{false};
    // Set while a user-set reload renews the records on the worker: updates are dropped.
    std::atomic<bool> reloading{false};
    std::atomic<bool> mainSwitchOn{false};
    uint64_t savedConfigSelector = 0;
    bool updatesConnected = false;
    // Since the last initTable: the records of each grid cell still without a container.
    QHash<QPair<int, int>, configParamPtr> pendingCells;
    // The last update of a cell not made yet, by record (records keep their loaded values).
    QHash<const configParam*, updateParamItemPtr> lateUpdates;
    int madeCells = 0;
};
