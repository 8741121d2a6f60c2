// Read-result panel under the live video: history list with its record files,
// statistics, code quality grades, auto-tune and output pages.
#pragma once

#include "LogicProcessor/Results/AlgorithmResult.h"
#include "LogicProcessor/Core/EventCenter.h"
#include "LogicProcessor/Core/RvMessageFwd.h"
#include "UnitHistoryWidget/HistoryRecord.h"
#include "Utils/Constants.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMap>
#include <QSet>
#include <QModelIndex>
#include <QMutex>
#include <QPair>
#include <QStringList>
#include <QWidget>

#include <functional>

// Declarations are enough here, because the header uses these types just through pointers and
// references.
class CCameraDevice;
class CImageShowDlg;
class CLabelControl;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStandardItemModel;
class QTreeWidget;
class QTreeWidgetItem;
class QJsonObject;
class QVBoxLayout;

namespace Ui {
class QHistoryRecord;
}

// A GUI-thread widget with one exception: onLoadImageEvent() may run on the image input thread.
// The two input names are therefore guarded by m_pendingLock; the other members have no lock and
// must stay on the GUI thread.
class CHistoryWidget : public QWidget {
    Q_OBJECT
public:
    explicit CHistoryWidget(QWidget* parent = nullptr);
    ~CHistoryWidget() override;

    // Calls of the video area.
    void clearCurrentShow(const QString& deviceTag);
    void updateDeviceStatistics(const QString& deviceTag);
    void resetDeviceStatistics(const QString& deviceTag);
    // Takes on a device only while none is current; use clearCurrentShow() to change over.
    void setCurrentDevice(const QString& deviceTag);
    void removeDevice(CCameraDevice* device);
    bool addResult(const QString& resultTag, const QString& currentTag, const SAlgorithmResult& result);
    void setOKGrade(char iso15416, char iso15415, char iso29158);
    void onPushButtonClicked(EN_BUTTON_TYPE type);
    void changeModel(EN_WORK_MODEL model);
    void retranslateUi();

    // Record rows and files.
    SRecordRows buildRecordRows(const SAlgorithmResult& result) const;
    void writeRecordRows(const SRecordRows& rows);
    void creatNewRecordFile();
    // May be called on the image input thread, so it must not touch widgets or members that
    // m_pendingLock does not guard.
    void onLoadImageEvent(EventPayload& payload);

    // Statistics.
    void refreshStatistics();
    void refreshStatisticsTreeView();
    // After a read result of one device: its counters and its row only, the
    // list rebuilt only for a device it has not seen yet.
    void refreshStatisticsOf(const QString& deviceTag);
    QString formatSucceedRate(const SAlgorithmResult& entry) const;
    QString formatNoReadRate(const SAlgorithmResult& entry) const;

    // Quality view.
    void setQualityRow(QTreeWidget* tree, int row, const QString& score, const QString& grade);

    // Observation and seams.
    QString currentDevice() const { return m_currentDevice; }
    EN_WORK_MODEL workModel() const { return m_workModel; }
    // QFile keeps its name after closing, so a path here does not mean that the file is open; ask
    // isRecordFileOpen() for that.
    QString recordFilePath() const { return m_recordFile.fileName(); }
    bool isRecordFileOpen() const { return m_recordFile.isOpen(); }
    QString textRecordFilePath() const { return m_textRecordFile.fileName(); }
    bool isTextRecordFileOpen() const { return m_textRecordFile.isOpen(); }
    // Not const, because it locks the mutex, which is not declared mutable.
    QString pendingInputName();
    // Tells an unknown device from one whose counters are zero; statistics() returns a default
    // entry for both.
    bool hasStatistics(const QString& deviceTag) const { return m_statistics.contains(deviceTag); }
    SAlgorithmResult statistics(const QString& deviceTag) const { return m_statistics.value(deviceTag); }
    QList<QPair<qint64, QString>> savedPictures() const { return m_savedPictures; }
    // Null as long as no viewer has been made.
    CImageShowDlg* imageViewer() const { return m_imageViewer; }
    QStandardItemModel* statisticsModel() const { return m_statisticsModel; }
    QMenu* statisticsMenu() const { return m_statisticsMenu; }
    QAction* resetAction() const { return m_resetAction; }
    QList<QAction*> filterActions() const { return m_filterActions; }
    QString okGrades() const;
    // The clock of record file names; local time by default.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    int entryLimit() const { return m_entryLimit; }
    // Static, so code that raises the event can use the name without a widget.
    static const char* LoadImageEventName();

public slots:
    void onTreeItemDoubleClicked(QTreeWidgetItem* item, int column);
    // Use the action's data() to find out the filter, such as "NoRead"; its text is translated.
    void onFilterChanged(QAction* action);
    void slotSaveImageInfo(QString deviceTag, qlonglong timeStamp, QString path);
    // Also called directly by on_btnAutoTune_clicked() when a device is connected.
    void onUpdateTuneList();
    // Auto-tune and output pages: parameter updates (message 10) and message-channel
    // events (message 11) of the current device.
    void onParamUpdate(CRvMessagePtr message);
    void onMessageChannelEvent(CRvMessagePtr message);
    void clearTuneList();
    void addOutputResult(const QJsonObject& entry);
    // The slots named on_<object>_<signal> are found by connectSlotsByName() at run time. Renaming
    // one, or its widget, cuts the connection without a compile error.
    void on_btnExport_clicked();
    void on_btnHistory_clicked();
    void on_btnstatistic_clicked();
    void on_btnScoreArea_clicked();
    void on_btnAutoTune_clicked();
    void on_btnOutputResult_clicked();
    void on_btnExpand_clicked();
    void on_btnCollpase_clicked();
    void onTreeItemCurrentItemChanged(QTreeWidgetItem* item);
    void on_btn_quality_clicked();
    void on_btn_history_clear_clicked();
    void on_btn_statistics_clear_clicked();
    void on_btn_statistics_one_clear_clicked();
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem* item, int column);

    // Connected by hand in the constructor, as is the reset slot below; the name pattern does not
    // apply to them.
    void onStatisticsContextMenu(const QPoint& pos);
    void onStatisticsResetTriggered();

protected:
    void showEvent(QShowEvent* event) override;
    // Translators installed or removed (whoever does it): the table captions follow.
    void changeEvent(QEvent* event) override;

private:
    // Pages of the stacked area that are made when first shown or filled.
    static constexpr int kScorePage = 2;
    // The other indexes are plain numbers in the .cpp: 0 history, 1 and 3 statistics, 5 output.
    // onPushButtonClicked() also tests 4 as a number, so a change here has to be made there too.
    static constexpr int kTunePage = 4;
    // Both functions make sure the page exists and then return ui, so that a page's widgets can be
    // reached in one expression.
    Ui::QHistoryRecord* scorePage();
    Ui::QHistoryRecord* tunePage();
    void initHistoryTree();
    void retranslateHistoryHeader();
    void initQualityTrees();
    void initStatisticsModel();
    void retranslateStatisticsHeader();
    void refreshTunePage();
    void clearTuneLabels();
    void addParamLabels(QVBoxLayout* layout, const QStringList& names, bool selectorMode);
    void addLabelRow(QVBoxLayout* layout, const QString& feature, CLabelControl* control,
                     const std::function<bool(QLabel*, QLabel*)>& bind);
    // The result can be null, so test it before use.
    CRvDevicePtr connectedCurrentDevice() const;
    // Six plain ints, so the compiler does not notice swapped arguments; the order is that of the
    // parameter names.
    void setActionButtons(int exportE, int filter, int historyClear, int quality, int statClear, int statOneClear);
    void openTextRecordFile();
    void closeRecordFiles();
    void addHistoryEntry(const SRecordRows& rows, const SAlgorithmResult& result);
    SAlgorithmResult& statisticsEntry(const QString& deviceTag);
    void readDeviceCounters(const QString& deviceTag, bool reset);
    QString logFolder() const;
    EventCallback loadImageCallback();

    // Owned: created in the constructor's initializer list and deleted at the end of the
    // destructor.
    Ui::QHistoryRecord* ui;
    const int m_entryLimit = 50;
    QMenu* m_filterMenu = nullptr;
    QActionGroup* m_filterGroup = nullptr;
    // In the order of the key list in the constructor, so the first one is "All".
    QList<QAction*> m_filterActions;
    QMenu* m_statisticsMenu = nullptr;
    QAction* m_resetAction = nullptr;
    QModelIndex m_menuRowIndex;
    bool m_sidePanelShown = false;
    // Its open state also tells clearCurrentShow() whether the current device still needs its
    // files.
    QFile m_recordFile;
    QFile m_textRecordFile;
    // Keyed by device tag. Entries survive a change of the current device and go away with
    // removeDevice().
    QMap<QString, SAlgorithmResult> m_statistics;
    QList<QPair<qint64, QString>> m_savedPictures;
    // Empty means no current device.
    QString m_currentDevice;
    // Read and write it with m_pendingLock held.
    QString m_pendingInputName;
    QString m_armedInputName;  // named by "arm;", before the reader is given the file
    // Guards the two names above. The mutex is not recursive, so code that holds it must not call
    // pendingInputName().
    QMutex m_pendingLock;
    // Decides which statistics page on_btnstatistic_clicked() opens.
    EN_WORK_MODEL m_workModel = WORK_MODEL_NORMAL;
    char m_okGrades[3] = {'Z', 'Z', 'Z'};
    // Deleted explicitly in the destructor; deleting null is harmless when it was not made.
    CImageShowDlg* m_imageViewer = nullptr;
    QStandardItemModel* m_statisticsModel = nullptr;
    // Device tags the statistics list was last built for: listed, and looked at.
    QSet<QString> m_statisticsListed;
    QSet<QString> m_statisticsSeen;
    QStringList m_watchedNames;
    QList<CLabelControl*> m_labelControls;
    QList<QLabel*> m_plainLightLabels;
    // Empty until setClock() is called. Calling an empty std::function throws, so it needs a test
    // first.
    std::function<QDateTime()> m_clock;
};
