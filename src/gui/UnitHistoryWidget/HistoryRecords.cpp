// Record rows, record files and the history list of the read-result panel.
#include "UnitHistoryWidget/HistoryWidget.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "LogicProcessor/Images/PhaseImageSave.h"
#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Results/RecordCsv.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UnitHistoryWidget/HistoryRecordForm.h"
#include "UnitHistoryWidget/ImageShowDlg.h"

#include "Pellor.h"
#include "SafeWrite.h"

#include <cstdio>

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include "Utils/DebugOutput.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidgetItemIterator>

namespace {
// Titles in the order of SRecordRow::values, shared by the record file and the list. The list has
// a branch column in front, so value i stands in column i + 1: the status is value 2 and column 3,
// the decoded text value 4 and column 5.
const char* const kRecordColumns[] = {"Trigger Time(ms)",   "ReadCode Time(ms)",  "Result State",
                                      "Recode Type",        "ReadCode Content",   "Quality Evaluation",
                                      "Quality Grade",      "Quality Grade Judgment"};
// Both roles have the same number; they do not clash because the quality sits on column 0 and the
// time stamp on column 1.
const int kQualityRole = Qt::UserRole;
const int kTimeStampRole = Qt::UserRole;
// Column 3 shows the result state translated; the camera's own word, which the filter
// compares, stays in this role.
const int kStatusRole = Qt::UserRole + 1;
constexpr int kStatusColumn = 3;

// Keeps the raw word beside its translation, so that filtering and a later change of language can
// start from it. An empty status is shown empty without a lookup.
void showStatus(QTreeWidgetItem* item, const QString& status)
{
    item->setData(kStatusColumn, kStatusRole, status);
    item->setText(kStatusColumn, status.isEmpty() ? status
                                                  : QCoreApplication::translate("CHistoryWidget", status.toUtf8().constData()));
}

// Column 4 shows the kinds of code a result looked for ("Barcode", "Matrix Code", one or
// several joined by ","), translated; the record files keep the camera's words, which
// stay in this role. Code types (names of symbologies) are shown as they are.
const int kKindRole = Qt::UserRole + 2;
constexpr int kKindColumn = 4;
const char* const kKindNames[] = {QT_TRANSLATE_NOOP("CHistoryWidget", "Barcode"),
                                  QT_TRANSLATE_NOOP("CHistoryWidget", "Matrix Code")};

// Translates part by part: "Barcode,Matrix Code" is looked up as two names and joined again. A
// part that matches neither name is shown unchanged.
void showKind(QTreeWidgetItem* item, const QString& kinds)
{
    item->setData(kKindColumn, kKindRole, kinds);
    QStringList shown = kinds.split(QLatin1Char(','));
    for (QString& kind : shown)
        for (const char* name : kKindNames)
            if (kind == QLatin1String(name))
                kind = QCoreApplication::translate("CHistoryWidget", name);
    item->setText(kKindColumn, shown.join(QLatin1Char(',')));
}

// Whole milliseconds, the rest cut off: 12999 gives "12" and 999 gives "0".
QString detectText(quint64 microseconds) { return QString::number(microseconds / 1000u); }

constexpr int kRecordColumnCount = int(sizeof(kRecordColumns) / sizeof(kRecordColumns[0]));

// One record line (without its line end), as many fields as the header: "'" before a
// non-empty first value, the decoded text kept from reading as a formula, every field
// quoted where it would split the line.
QByteArray recordLine(const QStringList& values)
{
    QStringList out = values;
    if (!out.isEmpty() && !out.first().isEmpty())
        out.first().prepend(QLatin1Char('\''));
    // Value 4 is the decoded text. The change is made in the copy, so the list still shows the
    // text as it was read.
    if (out.size() > 4)
        out[4] = tavrin::formulaSafe(out.at(4));
    return tavrin::csvLine(out, kRecordColumnCount).toLocal8Bit();
}

SAIM_DPM_Quality qualityOf(const SAlgorithmCodeItem& code)
{
    SAIM_DPM_Quality q;
    q.iso15416 = code.iso15416;
    q.iso15415 = code.iso15415;
    q.iso29158 = code.iso29158;
    return q;
}

// Fills the eight values in the order of kRecordColumns; first is the time text, or empty for a
// row below a summary.
SRecordRow codeRow(const QString& first, const QString& detect, const QString& status, const SAlgorithmCodeItem& code)
{
    SRecordRow row;
    row.values = QStringList{first,           detect,          status,          code.codeType,
                             code.codeData,   code.totalScore, code.totalGrade, code.gradeOk};
    row.quality = QVariant::fromValue(qualityOf(code));
    return row;
}
} // namespace

// No groups give no rows, and one group with at most one code gives a single row. Otherwise a
// summary comes first, then one row per code and one for a group without codes: two groups with
// two codes and none give 1 + 2 + 1 = 4 rows.
SRecordRows CHistoryWidget::buildRecordRows(const SAlgorithmResult& result) const
{
    SRecordRows rows;
    if (result.groups.isEmpty())
        return rows;
    const QString time =
        QDateTime::fromMSecsSinceEpoch(result.timeStamp).toString(QStringLiteral("yyyy/MM/dd hh:mm:ss.zzz"));
    if (result.groups.size() == 1 && result.groups.first().codes.size() <= 1) {
        const SAlgorithmCodeGroup& g = result.groups.first();
        const QString detect = detectText(quint32(g.detectTime));
        if (g.codes.size() == 1) {
            rows << codeRow(time, detect, result.status, g.codes.first());
        } else {
            SRecordRow row;
            row.values = QStringList{time, detect, result.status, g.kindName, QString(), QString()};
            rows << row;
        }
        return rows;
    }
    // Added up in microseconds and divided once: two groups of 1500 show "3" in the summary but
    // "1" in their own rows.
    quint64 sum = 0;
    QStringList kinds;
    for (const SAlgorithmCodeGroup& g : result.groups) {
        sum += quint32(g.detectTime);
        kinds << g.kindName;
    }
    SRecordRow summary;
    summary.values = QStringList{time, detectText(sum), result.status, kinds.join(QLatin1Char(',')), QString(), QString()};
    rows << summary;
    for (const SAlgorithmCodeGroup& g : result.groups) {
        const QString detect = detectText(quint32(g.detectTime));
        if (g.codes.isEmpty()) {
            SRecordRow row;
            row.values = QStringList{QString(), detect, g.status, g.kindName, QString(), QString()};
            rows << row;
            continue;
        }
        // The time belongs to the group, so it stands in the row of the first code and stays empty
        // for the further ones.
        for (int i = 0; i < g.codes.size(); ++i)
            rows << codeRow(QString(), i == 0 ? detect : QString(), g.status, g.codes.at(i));
    }
    return rows;
}

void CHistoryWidget::writeRecordRows(const SRecordRows& rows)
{
    if (rows.isEmpty())
        return;
    QByteArray lines;
    int readCount = 0;
    for (const SRecordRow& row : rows) {
        lines += recordLine(row.values) + "\r\n";
        // Counts rows with decoded text. The summary row has an empty value 4 and does not add to
        // the count; a value equal to "NoRead" rules a row out.
        if (!row.values.contains(QStringLiteral("NoRead")) && row.values.size() > 4 && !row.values.at(4).isEmpty())
            ++readCount;
    }
    if (m_recordFile.isOpen()) {
        // A copy, because the trailer below goes to the record file and not to the text file.
        QByteArray csv = lines;
        {
            // The name is read and cleared under one lock, so it marks a single batch of rows.
            // While the record file is closed it stays pending.
            QMutexLocker l(&m_pendingLock);
            if (!m_pendingInputName.isEmpty()) {
                QString name = m_pendingInputName;
                name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                // The count is filled in before the name is appended, so a "%1" inside a file name
                // is left alone.
                const QString count = QStringLiteral("Total read number:[%1];   Tftp input filename:").arg(readCount);
                csv += tavrin::csvLine({count + name}, kRecordColumnCount).toLocal8Bit() + "\r\n" +
                       tavrin::csvLine({QString(77, QLatin1Char('*'))}, kRecordColumnCount).toLocal8Bit() + "\r\n";
                m_pendingInputName.clear();
            }
        }
        m_recordFile.write(csv);
        m_recordFile.flush();
    }
    if (m_textRecordFile.isOpen()) {
        m_textRecordFile.write(lines);
        m_textRecordFile.flush();
    }
}

// Without a current device the old file stays in use. Past that check it is closed first, so if
// the new one cannot be opened, writeRecordRows() finds no open record file and skips it.
void CHistoryWidget::creatNewRecordFile()
{
    if (m_currentDevice.isEmpty()) {
        LOG_ERROR("Creat new record file fail. Current device is empty");
        return;
    }
    m_recordFile.close();
    QDir().mkpath(logFolder());
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    // The device name follows logFolder() directly, so the folder text has to end with a
    // separator.
    const QString stem = logFolder() + CCameraDevice::toFileNameComponent(m_currentDevice) +
                         now.toString(QStringLiteral("_yyyyMMddhhmmss"));
    // A file of the same second is kept: the new one takes the next free name.
    QString path = stem + QStringLiteral("_record.csv");
    // For a stem S this tries S_1_record.csv up to S_999_record.csv. If the last one exists too,
    // the check below gives up instead of appending to an old file.
    for (int n = 1; QFile::exists(path) && n < 1000; ++n)
        path = stem + QStringLiteral("_%1_record.csv").arg(n);
    m_recordFile.setFileName(path);
    if (QFile::exists(path) || !m_recordFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
        LOG_ERROR("open record file Error %s", path.toLocal8Bit().constData());
        return;
    }
    QStringList header;
    for (const char* title : kRecordColumns)
        header << tr(title);
    m_recordFile.write(tavrin::csvLine(header, kRecordColumnCount).toLocal8Bit() + "\r\n");
    m_recordFile.flush();
}

// The name holds the device but no time and the file is opened for appending, so it grows from run
// to run. It gets no title line.
void CHistoryWidget::openTextRecordFile()
{
    const QString path =
        logFolder() + QStringLiteral("AllRecord_") + CCameraDevice::toFileNameComponent(m_currentDevice) + ".txt";
    m_textRecordFile.setFileName(path);
    QDir().mkpath(logFolder());
    if (!m_textRecordFile.open(QIODevice::WriteOnly | QIODevice::Append))
        LOG_ERROR("open copy record file Error %s", path.toLocal8Bit().constData());
}

void CHistoryWidget::closeRecordFiles()
{
    if (m_recordFile.isOpen())
        m_recordFile.close();
    if (m_textRecordFile.isOpen())
        m_textRecordFile.close();
}

void CHistoryWidget::on_btn_history_clear_clicked()
{
    // Clearing the list also starts a new record file; the earlier one stays on disk.
    creatNewRecordFile();
    ui->treeWidget->clear();
}

void CHistoryWidget::on_btnExport_clicked()
{
    if (!m_recordFile.isOpen())
        return;
    QString target = tavrin::getSaveFileName(this, tr("Save File"), QString(), QStringLiteral("Text Files (*.txt)"));
    if (target.isEmpty())
        return;
    // Done before the comparison below, which has to see the final name: "report" becomes
    // "report.txt", "report.csv" stays.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".txt");
    const QString source = m_recordFile.fileName();
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        return;
    // Copied whole or not at all: a failed copy leaves the old file.
    m_recordFile.close();
    QString reason;
    const bool copied = tavrin::copyFileSafely(source, target, &reason);
    // Append mode continues after the rows already recorded. This happens whether or not the copy
    // worked, and before a failure is reported.
    if (!m_recordFile.open(QIODevice::WriteOnly | QIODevice::Append))
        LOG_ERROR("reopen record file Error");
    if (!copied) {
        LOG_ERROR("export record file %s failed: %s", target.toLocal8Bit().constData(), reason.toLocal8Bit().constData());
        showMessageBox(tavrin::escapeMessageText(tr("Failed to export the record file:") + QLatin1Char('\n') + target),
                       this, tavrin::MsgOk, tavrin::MsgWarning);
    }
}

// The record files get the rows whatever the tag, while the list takes them for the current device
// alone. A result without groups writes nothing, leaves the statistics as they are and returns
// false.
bool CHistoryWidget::addResult(const QString& resultTag, const QString& currentTag, const SAlgorithmResult& result)
{
    Q_UNUSED(currentTag);
    const SRecordRows rows = buildRecordRows(result);
    writeRecordRows(rows);
    if (result.groups.isEmpty())
        return false;

    auto it = m_statistics.find(resultTag);
    if (it == m_statistics.end()) {
        m_statistics.insert(resultTag, result);
    } else {
        // The counts are taken over as they come, not added to the stored ones.
        it->status = result.status;
        it->timeStamp = result.timeStamp;
        it->totalCount = result.totalCount;
        it->completeCount = result.completeCount;
        it->partialCount = result.partialCount;
        it->noReadCount = result.noReadCount;
    }
    // Once per read result of every reader: only what this result changes.
    refreshStatisticsOf(resultTag);

    if (!rows.isEmpty() && resultTag == m_currentDevice)
        addHistoryEntry(rows, result);
    return true;
}

// ---------------------------------------------------------------------------
// History list

void CHistoryWidget::initHistoryTree()
{
    QTreeWidget* tree = ui->treeWidget;
    tree->setColumnCount(9);
    // Rows are single lines: no per-row text layout when the list changes.
    tree->setUniformRowHeights(true);
    retranslateHistoryHeader();
    QHeaderView* header = tree->header();
    // Record columns start at 140 at least; the branch column stays narrow, which a
    // header-wide minimum of 140 would not allow.
    header->setMinimumSectionSize(20);
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 1; c < 9; ++c)
        header->resizeSection(c, 140);
    // Has to follow the header-wide mode above, which would make column 0 adjustable again.
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, 20);
    header->resizeSection(1, 190);
    header->resizeSection(4, 128);
    header->resizeSection(5, header->defaultSectionSize() * 2);
    header->setStretchLastSection(true);
}

void CHistoryWidget::retranslateHistoryHeader()
{
    QStringList labels{QString()};
    for (const char* title : kRecordColumns)
        labels << tr(title);
    ui->treeWidget->setHeaderLabels(labels);
    // The visible words may be in the former language, so they are rebuilt from the words kept in
    // the roles. The iterator visits child rows too.
    for (QTreeWidgetItemIterator it(ui->treeWidget); *it; ++it) {
        showStatus(*it, (*it)->data(kStatusColumn, kStatusRole).toString());
        showKind(*it, (*it)->data(kKindColumn, kKindRole).toString());
    }
}

// Needs at least one row, as the first becomes the top entry; addResult() checks this.
void CHistoryWidget::addHistoryEntry(const SRecordRows& rows, const SAlgorithmResult& result)
{
    QTreeWidget* tree = ui->treeWidget;
    auto* top = new QTreeWidgetItem(QStringList{QString()} + rows.first().values);
    showStatus(top, top->text(kStatusColumn));
    showKind(top, top->text(kKindColumn));
    top->setData(0, kQualityRole, rows.first().quality);
    top->setData(1, kTimeStampRole, QVariant::fromValue<quint64>(quint64(result.timeStamp)));
    tree->insertTopLevelItem(0, top);

    // A new entry obeys the filter in force, by the same raw status that onFilterChanged()
    // compares. With no checked action it is shown.
    QAction* selected = m_filterGroup->checkedAction();
    const QString key = selected ? selected->data().toString() : QStringLiteral("All");
    top->setHidden(key != QLatin1String("All") && key != result.status);

    const bool showDetect = CConfiguration::instance()->singleDetectTimeShowEnable;
    QList<QTreeWidgetItem*> children;
    children.reserve(rows.size() - 1);
    for (int i = 1; i < rows.size(); ++i) {
        // A copy, so the setting blanks the time of child rows in the list, while the files keep
        // it.
        QStringList values = rows.at(i).values;
        if (!showDetect && values.size() > 1)
            values[1].clear();
        auto* child = new QTreeWidgetItem(QStringList{QString()} + values);
        showStatus(child, child->text(kStatusColumn));
        showKind(child, child->text(kKindColumn));
        child->setData(0, kQualityRole, rows.at(i).quality);
        children << child;
    }
    top->addChildren(children);

    // Drops the oldest entries from the bottom. takeTopLevelItem() gives up ownership, hence the
    // delete, which takes the children along. The limit has to be at least 1, or the new entry
    // used below would go as well.
    while (tree->topLevelItemCount() > m_entryLimit)
        delete tree->takeTopLevelItem(tree->topLevelItemCount() - 1);

    // The view would lay out every row at once to repaint the old and new current
    // row; it repaints them with the next paint instead, which lays out anyway.
    {
        const QSignalBlocker block(tree->selectionModel());
        tree->setCurrentItem(top);
    }
    tree->viewport()->update();
    // With the selection model blocked the tree does not report its new current item, so the
    // handler is called directly.
    onTreeItemCurrentItemChanged(top);
    top->setExpanded(true);
}

void CHistoryWidget::onFilterChanged(QAction* action)
{
    if (!action)
        return;
    const QString key = action->data().toString();
    QTreeWidget* tree = ui->treeWidget;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        // Top entries alone are tested; child rows disappear with their parent.
        item->setHidden(key != QLatin1String("All") && item->data(kStatusColumn, kStatusRole).toString() != key);
    }
}

void CHistoryWidget::onTreeItemDoubleClicked(QTreeWidgetItem* item, int column)
{
    // Column 8 holds camera text; it never names a file to open.
    if (!item || column == 8 || item->parent())
        return;
    item->setExpanded(!item->isExpanded());
}

void CHistoryWidget::on_treeWidget_itemDoubleClicked(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column);
    if (!item)
        return;
    // Child rows carry no time stamp, so they read as 0 and end below.
    const quint64 stamp = item->data(1, kTimeStampRole).toULongLong();
    qCDebug(lcTavrinDebug) << "****************" << stamp;
    if (stamp == 0)
        return;
    QString path;
    // Pairs picture and result by equal time stamp; among duplicates the one saved first is taken.
    for (const auto& saved : m_savedPictures) {
        if (quint64(saved.first) == stamp) {
            path = saved.second;
            break;
        }
    }
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (!m_imageViewer)
        m_imageViewer = new CImageShowDlg(tr("Picture"), this);
    if (m_imageViewer->loadImage(path))
        tavrin::execModal(m_imageViewer);
}

// Pictures share the limit of the list entries: with a limit of 3, a fourth picture pushes out the
// first.
void CHistoryWidget::slotSaveImageInfo(QString deviceTag, qlonglong timeStamp, QString path)
{
    if (deviceTag != m_currentDevice)
        return;
    m_savedPictures.append(qMakePair(qint64(timeStamp), path));
    while (m_savedPictures.size() > m_entryLimit)
        m_savedPictures.removeFirst();
}

void CHistoryWidget::on_btn_quality_clicked()
{
    // A separate flag is needed because isVisible() is also false while the surrounding page is
    // hidden. As setupUi() hides the panel, the flag has to start false for the first click to
    // show it.
    m_sidePanelShown = !m_sidePanelShown;
    ui->scrollArea->setVisible(m_sidePanelShown);
}
