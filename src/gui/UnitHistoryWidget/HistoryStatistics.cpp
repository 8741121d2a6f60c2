// Per-device read statistics and the code quality view of the read-result panel.
#include "UnitHistoryWidget/HistoryWidget.h"

#include "LogicProcessor/Core/ApplicationState.h"
#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Widgets/ColumnFit.h"
#include "UnitHistoryWidget/HistoryRecordForm.h"

#include "Pellor.h"

#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>

namespace {
// Both roles are set on every cell of a statistics row, beside the display text. The camera key
// lets the context menu find the device again; the tag lets refreshStatisticsOf find the row,
// whatever name is shown.
const int kKeyRole = Qt::UserRole + 1;
const int kTagRole = Qt::UserRole + 2;
const char* const kResetCommand = "ResultStatisticsReset";

// The table, the labels and the rate all take their succeeded number from here, so they follow the
// same rule. With complete 7 and partial 2 it gives 9 when partial reads count and 7 when they
// don't. Both counts are widened before the addition, so the sum is made in 64 bits.
quint64 succeedOf(const SAlgorithmResult& e, bool partialCounts)
{
    return quint64(e.completeCount) + (partialCounts ? quint64(e.partialCount) : 0u);
}

// Total minus succeed; 0 when the camera's counters disagree.
quint64 failedOf(const SAlgorithmResult& e, bool partialCounts)
{
    // For total 10, complete 7 and partial 2 this gives 1 with partial reads counted and 3
    // without. The comparison comes before the subtraction because an unsigned difference below
    // zero would wrap to a huge number.
    const quint64 total = quint64(e.totalCount);
    const quint64 s = succeedOf(e, partialCounts);
    return total > s ? total - s : 0u;
}

// Gives a share as text with three decimals: 1 of 3 becomes "33.333%". A total of 0, as after a
// reset, gives "0.000%" instead of a division by zero. The decimals matter to formatSucceedRate,
// which compares the finished text.
QString percent(quint64 part, quint64 total)
{
    const double rate = total == 0 ? 0.0 : double(part) / double(total) * 100.0;
    return QStringLiteral("%1%").arg(rate, 0, 'f', 3);
}
} // namespace

// Sets up the five-column table once; refreshStatisticsTreeView later changes only its rows. The
// model must exist before the header is translated, since the captions are items placed in that
// model.
void CHistoryWidget::initStatisticsModel()
{
    m_statisticsModel = new QStandardItemModel(0, 5, this);
    retranslateStatisticsHeader();
    QTreeView* view = ui->treeView;
    view->setModel(m_statisticsModel);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setRootIsDecorated(false);
    // Rows are single lines: a changed count does not lay out the row's texts again.
    view->setUniformRowHeights(true);
    // One width per column, in the order of kHeaders. The loop below and the fit at the end both
    // use this list, so a new column needs an entry here, in kHeaders and in the model's column
    // count.
    const QVector<int> widths{320, 160, 160, 160, 160};
    for (int c = 0; c < 5; ++c)
        view->setColumnWidth(c, widths[c]);
    view->header()->setStretchLastSection(true);
    view->header()->setSectionsClickable(true);
    // A table narrower than these widths gives every column its share instead of hiding the last ones.
    tavrin::fitColumnsToWidth(view, widths);
}

void CHistoryWidget::retranslateStatisticsHeader()
{
    // The captions' keys are no words: a lookup that finds no translation (the panel is
    // built before the window installs its translators, or none could be installed)
    // shows the English caption, never the key.
    static const char* const kHeaders[][2] = {{"deviceName", "Device Name"},
                                              {"totalNum", "Total"},
                                              {"succeedNum", "Succeeded"},
                                              {"failedNum", "Failed"},
                                              {"succeedRate", "Success Rate"}};
    // Translation is judged by comparing the result with the key, since tr() returns its source
    // text when it finds nothing. "totalNum" coming back unchanged therefore becomes "Total".
    // Setting a new header item replaces and frees the previous one, so this can run at each
    // language change.
    for (int c = 0; c < 5; ++c) {
        QString text = tr(kHeaders[c][0]);
        if (text == QLatin1String(kHeaders[c][0]))
            text = QString::fromLatin1(kHeaders[c][1]);
        auto* item = new QStandardItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        m_statisticsModel->setHorizontalHeaderItem(c, item);
    }
}

void CHistoryWidget::changeEvent(QEvent* event)
{
    // A language change can reach the widget before initStatisticsModel has run; the pointer test
    // keeps the header code from writing into a model that does not exist yet.
    if (event->type() == QEvent::LanguageChange && m_statisticsModel) {
        retranslateStatisticsHeader();
        retranslateHistoryHeader();
    }
    QWidget::changeEvent(event);
}

// Looking up an unknown tag adds a zeroed entry, so callers get a reference they can read or
// assign to without testing first. The price is that a mere read can grow the map.
SAlgorithmResult& CHistoryWidget::statisticsEntry(const QString& deviceTag)
{
    return m_statistics[deviceTag];
}

QString CHistoryWidget::formatSucceedRate(const SAlgorithmResult& entry) const
{
    const bool partialCounts = CConfiguration::instance()->statisticPartialSuccess != 0;
    const quint64 total = quint64(entry.totalCount);
    const quint64 s = succeedOf(entry, partialCounts);
    // Rounding can reach the full mark too early: 999999 of 1000000 is 99.9999, which prints as
    // "100.000%". The counts still differ there, so the text is lowered to "99.999%". With equal
    // counts the full mark stays.
    QString text = percent(s, total);
    // 100 % only when every read succeeded.
    if (total != s && text == QLatin1String("100.000%"))
        text = QStringLiteral("99.999%");
    return text;
}

QString CHistoryWidget::formatNoReadRate(const SAlgorithmResult& entry) const
{
    return percent(quint64(entry.noReadCount), quint64(entry.totalCount));
}

// Finds the connected device with this tag, replaces its whole stored entry and refreshes the
// view. With reset set, zeros are stored without asking the camera. If no connected device carries
// the tag, the stored numbers and the view stay as they were.
void CHistoryWidget::readDeviceCounters(const QString& deviceTag, bool reset)
{
    for (const CRvDevicePtr& d : CDeviceManager::instance()->getDeviceMap()) {
        if (!d || !d->isConnected() || d->getDeviceTag() != deviceTag)
            continue;
        SAlgorithmResult entry;
        if (!reset) {
            // A counter that can't be read counts as 0, so one failed parameter does not keep the
            // others from being shown.
            auto read = [&d](const char* name) {
                int64_t v = 0;
                return d->getParamIntValue(QString::fromLatin1(name), v) ? qint64(v) : qint64(0);
            };
            entry.totalCount = read("StatisPipelineTotal");
            entry.completeCount = read("StatisPipelineComplete");
            entry.partialCount = read("StatisPipelinePartial");
            entry.noReadCount = read("StatisPipelineNoRead");
        }
        // The entry is assigned as a whole after the reads are done, so old and new counters never
        // mix. The refresh must follow, because it reads from this same map.
        statisticsEntry(deviceTag) = entry;
        refreshStatistics();
        return;
    }
}

void CHistoryWidget::updateDeviceStatistics(const QString& deviceTag) { readDeviceCounters(deviceTag, false); }

void CHistoryWidget::resetDeviceStatistics(const QString& deviceTag) { readDeviceCounters(deviceTag, true); }

// Full refresh: picks the page for the work mode, rebuilds the table, then fills the labels for
// the current device. refreshStatisticsOf is the cheaper way when just one device's counts
// changed.
void CHistoryWidget::refreshStatistics()
{
    // Pages 1 and 3 stand in for each other: 3 belongs to the normal work mode and 1 to the other
    // modes. The switch is made only when the wrong one of the two is showing, so a user on
    // another page is not pulled away.
    QStackedWidget* pages = ui->stackedWidget_2;
    if (m_workModel != WORK_MODEL_NORMAL && pages->currentIndex() == 3)
        pages->setCurrentIndex(1);
    else if (m_workModel == WORK_MODEL_NORMAL && pages->currentIndex() == 1)
        pages->setCurrentIndex(3);
    refreshStatisticsTreeView();

    // Without a current device the labels show zeros. The empty tag is not looked up, as
    // statisticsEntry would add an entry for it.
    const SAlgorithmResult entry =
        m_currentDevice.isEmpty() ? SAlgorithmResult() : statisticsEntry(m_currentDevice);
    const bool partialCounts = CConfiguration::instance()->statisticPartialSuccess == 1;
    ui->labelTotalCountVal->setText(QString::number(quint64(entry.totalCount)));
    ui->labelSucceedCountVal->setText(QString::number(succeedOf(entry, partialCounts)));
    ui->labelFailedCountVal->setText(QString::number(failedOf(entry, partialCounts)));
    ui->labelReadCodeRate->setText(formatSucceedRate(entry));
    ui->labelReadNoCodeRate->setText(formatNoReadRate(entry));
}

// Updates one device's cells and, if it is the current one, the labels, without rebuilding the
// table. That keeps the rows, and with them the scroll position, in place while counts arrive.
void CHistoryWidget::refreshStatisticsOf(const QString& deviceTag)
{
    // A tag absent from the last rebuild means the device list has changed, so a full refresh is
    // needed to give it a row. That refresh also fills the labels, hence the return.
    if (!m_statisticsSeen.contains(deviceTag)) {
        refreshStatistics();
        return;
    }
    const bool partialCounts = CConfiguration::instance()->statisticPartialSuccess == 1;
    const SAlgorithmResult entry = statisticsEntry(deviceTag);
    // A device can be seen without being listed, for example when it was not connected at the last
    // rebuild. It then has no row to search for, but its labels below may still need the new
    // counts.
    if (m_statisticsListed.contains(deviceTag)) {
        for (int r = 0; r < m_statisticsModel->rowCount(); ++r) {
            if (m_statisticsModel->item(r, 0)->data(kTagRole).toString() != deviceTag)
                continue;
            // The order matches columns 1 to 3, total, succeeded and failed; the loop adds 1 to
            // step over the name in column 0. The rate in column 4 is text and is set apart.
            const quint64 values[3] = {quint64(entry.totalCount), succeedOf(entry, partialCounts),
                                       failedOf(entry, partialCounts)};
            for (int c = 0; c < 3; ++c)
                m_statisticsModel->item(r, c + 1)->setData(QVariant::fromValue<quint64>(values[c]), Qt::DisplayRole);
            m_statisticsModel->item(r, 4)->setText(formatSucceedRate(entry));
            break;
        }
    }
    if (deviceTag != m_currentDevice)
        return;
    ui->labelTotalCountVal->setText(QString::number(quint64(entry.totalCount)));
    ui->labelSucceedCountVal->setText(QString::number(succeedOf(entry, partialCounts)));
    ui->labelFailedCountVal->setText(QString::number(failedOf(entry, partialCounts)));
    ui->labelReadCodeRate->setText(formatSucceedRate(entry));
    ui->labelReadNoCodeRate->setText(formatNoReadRate(entry));
}

void CHistoryWidget::refreshStatisticsTreeView()
{
    // Only the rows go. Clearing the whole model would drop the translated header captions too.
    // The two tag sets describe these rows, so they are emptied with them and filled again in the
    // loop.
    m_statisticsModel->removeRows(0, m_statisticsModel->rowCount());
    m_statisticsListed.clear();
    m_statisticsSeen.clear();
    const bool partialCounts = CConfiguration::instance()->statisticPartialSuccess == 1;
    // The tag is noted as seen before any check can skip the device. Without that,
    // refreshStatisticsOf would do a full rebuild at every update of a device that gets no row.
    for (const CRvDevicePtr& d : CApplicationState::instance()->devices()) {
        if (d)
            m_statisticsSeen.insert(d->getDeviceTag());
        if (!d || !d->isConnected())
            continue;
        // The camera is tested before its type is asked for; a device without one is logged and
        // skipped, and the loop goes on with the rest.
        if (!d->getCamera()) {
            LOG_AT(PELLOR_LEVEL_ERROR, "ChooseDeviceDialog::initModelView getCamera by Key failed.");
            continue;
        }
        if (!d->isGigECamera())
            continue;
        // The reference points into m_statistics and is used up within this pass, before the next
        // lookup can add an entry and move the stored ones.
        const SAlgorithmResult& e = statisticsEntry(d->getDeviceTag());
        const QString user = d->getUserID();
        // The user's own name for the device wins over the model name, and the camera's IP follows
        // in brackets, which tells apart two devices with equal names.
        const QString name = (user.isEmpty() ? d->getModelName() : user) + QStringLiteral("[%1]").arg(d->getCameraIP());
        QList<QStandardItem*> row;
        row << new QStandardItem(name);
        row.last()->setToolTip(name); // whole also where a narrow table elides it
        for (quint64 v : {quint64(e.totalCount), succeedOf(e, partialCounts), failedOf(e, partialCounts)}) {
            auto* item = new QStandardItem;
            item->setData(QVariant::fromValue<quint64>(v), Qt::DisplayRole);
            row << item;
        }
        row << new QStandardItem(formatSucceedRate(e));
        const QString tag = d->getDeviceTag();
        // Key and tag go on all five cells, though the code here reads them from column 0 only.
        // The model takes over the items with appendRow, so nothing frees them here.
        for (QStandardItem* item : row) {
            item->setEditable(false);
            item->setTextAlignment(Qt::AlignCenter);
            item->setData(d->getCameraKey(), kKeyRole);
            item->setData(tag, kTagRole);
        }
        m_statisticsModel->appendRow(row);
        m_statisticsListed.insert(tag);
    }
}

// Sends the reset command to the connected devices once the user confirms. A failure is logged and
// the loop continues, so one device cannot stop the others. The stored counters are not changed
// here; resetDeviceStatistics is what zeroes them.
void CHistoryWidget::on_btn_statistics_clear_clicked()
{
    if (showMessageBox(tr("Do you want to reset the result statistics for all connected device?"), this,
                       tavrin::MsgOk | tavrin::MsgCancel, tavrin::MsgQuestion) != tavrin::MsgOk)
        return;
    for (const CRvDevicePtr& d : CDeviceManager::instance()->getDeviceMap()) {
        if (d && d->isConnected() && !d->setParamCmdValue(kResetCommand))
            LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR]Set ResultStatisticsReset error");
    }
}

// Resets the current device alone and without a question, then stops at the first match. As with
// the reset for all devices, the counters held in m_statistics are left alone.
void CHistoryWidget::on_btn_statistics_one_clear_clicked()
{
    for (const CRvDevicePtr& d : CDeviceManager::instance()->getDeviceMap()) {
        if (d && d->getDeviceTag() == m_currentDevice) {
            if (!d->setParamCmdValue(kResetCommand))
                LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR]Set ResultStatisticsReset error");
            return;
        }
    }
}

void CHistoryWidget::onStatisticsContextMenu(const QPoint& pos)
{
    const QModelIndex index = ui->treeView->indexAt(pos);
    if (!index.isValid())
        return;
    // popup() returns at once, so the clicked row has to be remembered for
    // onStatisticsResetTriggered. Column 0 is taken whichever cell was hit. The position is in
    // viewport coordinates, which is why indexAt and mapToGlobal are both used with the viewport
    // in mind.
    m_menuRowIndex = index.sibling(index.row(), 0);
    m_statisticsMenu->popup(ui->treeView->viewport()->mapToGlobal(pos));
}

void CHistoryWidget::onStatisticsResetTriggered()
{
    // The device is looked up anew by key because it may have gone or disconnected while the menu
    // was open; in both cases nothing is sent.
    const QString key = m_menuRowIndex.data(kKeyRole).toString();
    const CRvDevicePtr d = CDeviceManager::instance()->getDevice(key);
    if (d && d->isConnected() && !d->setParamCmdValue(kResetCommand))
        LOG_AT(PELLOR_LEVEL_ERROR, "[ERROR]set  ResultStatisticsReset error");
}

// ---------------------------------------------------------------------------
// Quality view

namespace {
// Position is what ties these names to the data: onTreeItemCurrentItemChanged puts the k-th score
// and grade pair into row k. Moving a name here would label another value, and the lengths must
// match the counts passed in initQualityTrees.
const char* const kIso15416Rows[] = {"Total",      "Decode",             "SymbolContrast", "Decodability",
                                     "MinimumEdgeContrast", "Modulation", "MinimumReflectance", "Defects"};
const char* const kIso15415Rows[] = {"Total",
                                     "SymbolContrast",
                                     "Modulation",
                                     "ReflectanceMargin",
                                     "FixedPatternDamage",
                                     "AxialNonuniformity",
                                     "GridNonuniformity",
                                     "PrintGrowthHorizontal",
                                     "PrintGrowthVertical",
                                     "UnusedErrorCorrection",
                                     "Decode",
                                     "FormatInformationDamage",
                                     "VersionInformationDamage"};
const char* const kIso29158Rows[] = {"Total",
                                     "CellContrast",
                                     "CellModulation",
                                     "ReflectanceMargin",
                                     "FixedPatternDamage",
                                     "AxialNonuniformity",
                                     "GridNonuniformity",
                                     "PrintGrowthHorizontal",
                                     "PrintGrowthVertical",
                                     "UnusedErrorCorrection",
                                     "Decode",
                                     "FormatInformationDamage",
                                     "VersionInformationDamage"};
const QString kIndent = QStringLiteral("    ");
} // namespace

// Fills the name column of the three trees and leaves score and grade empty. Each tree is cleared
// first, so a repeated call does not double the rows. Row 0, the total, stands at the margin and
// the rest are indented below it.
void CHistoryWidget::initQualityTrees()
{
    if (!ui->BarTreeWidget)
        return; // filled when the page is made
    auto fill = [this](QTreeWidget* tree, const char* const* names, int count) {
        tree->clear();
        for (int i = 0; i < count; ++i) {
            const QString name = tr(names[i]);
            auto* item = new QTreeWidgetItem(QStringList{i == 0 ? name : kIndent + name});
            // Rows start without flags, so the user can't select them. setQualityRow grants the
            // selectable flag only to rows it marks as worse than the limit.
            item->setFlags(Qt::NoItemFlags);
            tree->addTopLevelItem(item);
        }
    };
    fill(ui->BarTreeWidget, kIso15416Rows, 8);
    fill(ui->ISOTreeWidget, kIso15415Rows, 13);
    fill(ui->DPMTreeWidget, kIso29158Rows, 13);
}

// Stores the lowest accepted grade per standard. The order must stay the one setQualityRow indexes
// by: bar tree 0, ISO tree 1, DPM tree 2. Rows already shown keep their marking until they are
// next filled.
void CHistoryWidget::setOKGrade(char iso15416, char iso15415, char iso29158)
{
    m_okGrades[0] = iso15416;
    m_okGrades[1] = iso15415;
    m_okGrades[2] = iso29158;
}

QString CHistoryWidget::okGrades() const
{
    // The length is given because the three characters have no terminator after them.
    return QString::fromLatin1(m_okGrades, 3);
}

// Shows the quality data attached to the selected result. Rows without a value are blanked, so
// nothing remains from the previous item; an item without quality data blanks all three trees. A
// null item leaves the display as it is.
void CHistoryWidget::onTreeItemCurrentItemChanged(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const Ui::QHistoryRecord* page = scorePage();
    // This order must match the lists below, since one index serves both. It differs from the
    // order of m_okGrades, which setQualityRow works out from the tree itself.
    QTreeWidget* trees[] = {page->DPMTreeWidget, page->ISOTreeWidget, page->BarTreeWidget};
    int filled[3] = {0, 0, 0};
    const QVariant data = item->data(0, Qt::UserRole);
    // canConvert alone would also accept types that can merely be converted; the exact type id
    // makes sure the stored value is this structure.
    if (data.canConvert<SAIM_DPM_Quality>() && data.userType() == qMetaTypeId<SAIM_DPM_Quality>()) {
        const SAIM_DPM_Quality q = data.value<SAIM_DPM_Quality>();
        const QStringList* lists[] = {&q.iso29158, &q.iso15415, &q.iso15416};
        for (int t = 0; t < 3; ++t) {
            // The lists run score, grade, score, grade, so 26 entries fill 13 rows. An odd last
            // entry has no partner and is dropped by the halving: 5 entries give 2 rows. Rows
            // beyond the tree's end are ignored by setQualityRow.
            const int n = qMin(lists[t]->size(), 34);
            for (int k = 0; k < n / 2; ++k)
                setQualityRow(trees[t], k, lists[t]->at(2 * k), lists[t]->at(2 * k + 1));
            filled[t] = n / 2;
        }
    }
    for (int t = 0; t < 3; ++t)
        for (int k = filled[t]; k < trees[t]->topLevelItemCount(); ++k)
            setQualityRow(trees[t], k, QString(), QString());
}

void CHistoryWidget::setQualityRow(QTreeWidget* tree, int row, const QString& score, const QString& grade)
{
    QTreeWidgetItem* item = tree ? tree->topLevelItem(row) : nullptr;
    if (!item)
        return;
    // The texts "-1" and, in the bar tree only, "255" are shown as a dash. The other two trees
    // show "255" as it came.
    QString shownScore = score;
    if (score == QLatin1String("-1") || (tree == ui->BarTreeWidget && score == QLatin1String("255")))
        shownScore = QStringLiteral("-");
    const ushort first = grade.isEmpty() ? 0 : grade.at(0).unicode();
    // Grades compare by character code, where a later letter is worse: "C" is 67, above a limit of
    // 'B' at 66, so the row is marked. An empty grade, or a first character beyond 255, counts as
    // 0 and stays unmarked against a letter limit.
    const signed char letter = first > 255 ? 0 : static_cast<signed char>(first);
    const int treeIndex = tree == ui->BarTreeWidget ? 0 : tree == ui->ISOTreeWidget ? 1 : 2;
    // Changed state only: each change costs the view a model signal.
    const bool worse = letter > static_cast<signed char>(m_okGrades[treeIndex]);
    // Selection serves as the mark for a bad grade. The order matters: a row is deselected before
    // it loses the selectable flag, and selected only after it has gained it.
    const Qt::ItemFlags flags = worse ? Qt::ItemIsSelectable : Qt::NoItemFlags;
    if (!worse && item->isSelected())
        item->setSelected(false);
    if (item->flags() != flags)
        item->setFlags(flags);
    if (worse && !item->isSelected())
        item->setSelected(true);
    const QString indent = row == 0 ? QString() : kIndent;
    const QString gradeText = indent + grade;
    const QString scoreText = indent + shownScore;
    if (item->text(1) != gradeText)
        item->setText(1, gradeText);
    if (item->text(2) != scoreText)
        item->setText(2, scoreText);
}
