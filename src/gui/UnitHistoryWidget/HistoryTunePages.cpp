// Auto-tune page (parameter labels, best score and score list) and output result
// page of the read-result panel.
#include "UnitHistoryWidget/HistoryWidget.h"
#include "JsonReader.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UnitCentralWidget/Controls/Control.h"
#include "UnitCentralWidget/Controls/ControlWithDepend.h"
#include "UnitHistoryWidget/HistoryRecordForm.h"

#include "Utils/DebugOutput.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSpacerItem>

namespace {

// Serves both as the enum parameter whose entries are listed and as the parent name when such an
// entry is translated.
const char* const kLightSelector = "LightSelector";

// Deletes every item of the layout with the widgets and layouts it holds.
void emptyLayout(QLayout* layout)
{
    // takeAt hands the item over, so it must be deleted here. A nested layout is itself the item:
    // it is emptied first and then freed by the delete below, not a second time in the branch.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            delete w;
        else if (QLayout* inner = item->layout())
            emptyLayout(inner);
        delete item;
    }
}

// "key:value" split at the first colon; a text without one is both.
QPair<QString, QString> splitPair(const QString& text)
{
    // Only the first colon splits, so a value may hold more of them: "CRD:ab:cd" gives "CRD" and
    // "ab:cd". Code contents therefore arrive whole.
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {text, text};
    return {text.left(colon), text.mid(colon + 1)};
}

} // namespace

// Gives the current device only while it is connected and not closing, otherwise a null pointer.
// The tune page methods take null as "nothing to show" and return early.
CRvDevicePtr CHistoryWidget::connectedCurrentDevice() const
{
    // From the quit's start on, the labels are not rebuilt for a reader that is closing.
    if (m_currentDevice.isEmpty() || CDeviceManager::isQuitting())
        return CRvDevicePtr();
    for (const CRvDevicePtr& d : CDeviceManager::instance()->getDeviceMap())
        if (d && d->isConnected() && !d->isClosing() && d->getDeviceTag() == m_currentDevice)
            return d;
    return CRvDevicePtr();
}

void CHistoryWidget::clearTuneLabels()
{
    // The plain labels also sit in one of the layouts below. Deleting them first takes them out of
    // it; the other way round, emptyLayout would free them and this list would delete them a
    // second time.
    qDeleteAll(m_plainLightLabels);
    m_plainLightLabels.clear();
    if (ui->AutoTune) {
        for (QVBoxLayout* l : {ui->verticalLayout_13, ui->verticalLayout_15, ui->verticalLayout_17,
                               ui->verticalLayout_10, ui->verticalLayout_12})
            emptyLayout(l);
    }
    // The controls are created without a parent and are not part of any layout, so this list is
    // the place from which they are freed.
    qDeleteAll(m_labelControls);
    m_labelControls.clear();
}

// Rebuilds the parameter rows from scratch for the current device. Old rows go first, so repeated
// calls do not pile them up. Without a connected device the columns stay empty and the light page
// is not switched.
void CHistoryWidget::refreshTunePage()
{
    // The result is dropped here; the call comes first because the lines below reach the page's
    // widgets through ui.
    tunePage();
    clearTuneLabels();
    ui->treeWidget_2->setColumnCount(2);
    ui->treeWidget_2->header()->setSectionResizeMode(QHeaderView::Stretch);
    ui->treeWidget_2->setHeaderHidden(true);

    addParamLabels(ui->verticalLayout_13, {"ExposureTime", "GainRaw", "Gamma", "FocusPosition"}, false);
    addParamLabels(ui->verticalLayout_15,
                   {"ConfigEnable", "BarCodeDeCodeNum", "BarCodeDeCodeTimeOut", "BarCodeColor"}, false);
    addParamLabels(ui->verticalLayout_17,
                   {"MatrixCodeConfigEnable", "DecodeNum", "DeCodeTimeOut", "CodeColor", "ImageMirror"}, false);

    const CRvDevicePtr device = connectedCurrentDevice();
    if (!device)
        return;
    // With version code 1 the lights are entries of a selector, so each one gets its own group on
    // page 1. Other devices have fixed light parameters, shown on page 0.
    if (device->getDeviceVersionCode() == 1) {
        QStringList symbols;
        device->getParamEnumList(kLightSelector, symbols);
        const QString selector = QLatin1String(kLightSelector);
        for (const QString& symbol : symbols) {
            if (!symbol.contains(QLatin1String("Inner")))
                continue;
            // An entry "InnerA" passes three names: "InnerA" as a heading,
            // "LightMode:LightSelector:InnerA" and "LightBrightness:LightSelector:InnerA".
            // addParamLabels tells heading from parameter by the colon.
            addParamLabels(ui->verticalLayout_12,
                           {symbol, QStringLiteral("LightMode:") + selector + ":" + symbol,
                            QStringLiteral("LightBrightness:") + selector + ":" + symbol},
                           true);
        }
        ui->stackedWidget->setCurrentIndex(1);
    } else {
        addParamLabels(ui->verticalLayout_10,
                       {"InnerLight0", "InnerLight1", "InnerLight2", "InnerLight3", "InnerLightMode"}, false);
        ui->stackedWidget->setCurrentIndex(0);
    }
}

// Builds a row with a caption and a value label of equal width, lets the control take hold of
// both, and registers the control. From then on onUpdateTuneList and onParamUpdate reach the row
// through m_labelControls.
void CHistoryWidget::addLabelRow(QVBoxLayout* layout, const QString& feature, CLabelControl* control,
                                  const std::function<bool(QLabel*, QLabel*)>& bind)
{
    QWidget* host = layout->parentWidget();
    auto* row = new QWidget(host);
    // In selector mode the same feature appears once per light entry, so these object names can
    // repeat and do not identify a single row.
    row->setObjectName(feature + QStringLiteral("_wg"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(row);
    caption->setObjectName(feature + QStringLiteral("_name"));
    auto* value = new QLabel(row);
    value->setObjectName(feature + QStringLiteral("_value"));
    h->addWidget(caption, 1);
    h->addWidget(value, 1);
    layout->addWidget(row);
    bind(caption, value);
    m_labelControls << control;
    // Each feature is noted once, however many rows show it. clearTuneLabels leaves the list
    // alone; a leftover name only lets onParamUpdate loop over the controls once more.
    if (!m_watchedNames.contains(feature))
        m_watchedNames << feature;
}

// Adds a row for each parameter the device implements and skips the others. In selector mode a
// name without a colon becomes a heading, and the rest are read as feature, selector and entry.
void CHistoryWidget::addParamLabels(QVBoxLayout* layout, const QStringList& names, bool selectorMode)
{
    const CRvDevicePtr device = connectedCurrentDevice();
    if (!device || !layout)
        return;
    for (const QString& name : names) {
        if (selectorMode && !name.contains(QLatin1Char(':'))) {
            auto* plain = new QLabel(layout->parentWidget());
            plain->setObjectName(name);
            plain->setToolTip(name);
            plain->setText(device->translateChildName(QLatin1String(kLightSelector), name));
            layout->addWidget(plain);
            m_plainLightLabels << plain;
            continue;
        }
        if (!selectorMode) {
            if (!device->isPropertyImplemented(name.toLatin1().constData()))
                continue;
            auto* control = new CLabelControl;
            // The lambda may capture by reference because addLabelRow runs it before returning and
            // does not keep it.
            addLabelRow(layout, name, control, [&](QLabel* caption, QLabel* value) {
                return control->init(device, name, caption, value);
            });
            continue;
        }
        // "LightMode:LightSelector:InnerA" has colons at 9 and 23: the feature is the 9 characters
        // before the first, the selector the 13 between them, and the entry what follows the last.
        // The name needs both colons for this split.
        const int first = name.indexOf(QLatin1Char(':'));
        const int last = name.lastIndexOf(QLatin1Char(':'));
        const QString feature = name.left(first);
        SDependInfo depend;
        depend.selectorName = name.mid(first + 1, last - first - 1);
        depend.entryName = name.mid(last + 1);
        depend.appendEntryName = false;
        if (!device->isPropertyImplemented(feature.toLatin1().constData()))
            continue;
        auto* control = new CLabelControlWithDepend;
        addLabelRow(layout, feature, control, [&](QLabel* caption, QLabel* value) {
            return control->init(device, depend, feature, caption, value);
        });
    }
    if (selectorMode) {
        auto* line = new QFrame(layout->parentWidget());
        line->setObjectName(QStringLiteral("lightLine"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        layout->addWidget(line);
    }
    // The stretch takes up the spare height and keeps the rows together at the top. In selector
    // mode every light group adds its own, so the groups share the space.
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void CHistoryWidget::onUpdateTuneList()
{
    if (!connectedCurrentDevice())
        return;
    for (CLabelControl* c : m_labelControls)
        c->readCameraValue();
}

void CHistoryWidget::clearTuneList()
{
    // click() acts like a press by the user, so whatever is connected to the button runs too, and
    // a disabled button does nothing.
    ui->btnAutoTune->click();
    tunePage()->treeWidget_2->clear();
    // The label itself holds the best score so far; onMessageChannelEvent compares against its
    // text, so it has to go back to a number for the next run.
    ui->BestScore->setText(QStringLiteral("0"));
}

// Passes a changed parameter of the current device to the label controls, if its name is among
// those shown. A change of "AutoTune" clears the score list, whether or not it has a row.
void CHistoryWidget::onParamUpdate(CRvMessagePtr message)
{
    if (!message || !message->getParamItem())
        return;
    const CRvDevicePtr device = message->getDevice();
    if (!device || device->getDeviceTag() != m_currentDevice)
        return;
    const QString name = message->getParamItem()->name;
    if (m_watchedNames.contains(name)) {
        for (CLabelControl* c : m_labelControls)
            c->updateParam(message);
    }
    if (name == QLatin1String("AutoTune"))
        clearTuneList();
}

void CHistoryWidget::onMessageChannelEvent(CRvMessagePtr message)
{
    if (!message)
        return;
    // Only the current device's events reach the pages.
    const CRvDevicePtr device = message->getDevice();
    if (!device || device->getDeviceTag() != m_currentDevice)
        return;
    QJsonParseError error{};
    const QJsonDocument doc = tavrin::parseJson(message->getMsgEventArg().data.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    // Output results are taken in whichever page is showing, so this stands before the page test.
    // Tune scores below are accepted only while the tune page is open.
    if (doc.isObject() && doc.object().contains(QLatin1String("Result")))
        addOutputResult(doc.object());
    SMsgChannelEvent event;
    if (!message->parseMsgChannelEvent(event) || ui->stackedWidget_2->currentIndex() != kTunePage || event.evtID != 16)
        return;
    const QString scoreText = event.evtContent.value(QStringLiteral("score"));
    // A score that is no number becomes 0 and can't replace the best one. Only a strictly higher
    // score does, and the text is stored as received.
    const int score = scoreText.toInt();
    if (ui->BestScore->text().toInt() < score)
        ui->BestScore->setText(scoreText);
    auto* row = new QTreeWidgetItem(QStringList{event.evtTime, scoreText});
    row->setTextAlignment(0, Qt::AlignCenter);
    row->setTextAlignment(1, Qt::AlignCenter);
    // New scores go in at the top, and the tree owns the row from here on.
    ui->treeWidget_2->insertTopLevelItem(0, row);
}

// Turns one result message into a top row with a child for each code. "Result" is a list of
// "key:value" texts and "Code" a list of such lists. Unknown keys are ignored, missing ones leave
// their cell empty, and of a repeated key the last value stays.
void CHistoryWidget::addOutputResult(const QJsonObject& entry)
{
    const QString time = entry.value(QLatin1String("Time")).toString();
    QString timeTake, output, connectMethod, destination;
    for (const QJsonValue& v : entry.value(QLatin1String("Result")).toArray()) {
        const auto pair = splitPair(v.toString());
        if (pair.first == QLatin1String("TTS"))
            timeTake = pair.second;
        else if (pair.first == QLatin1String("ROP"))
            output = pair.second;
        else if (pair.first == QLatin1String("CM"))
            connectMethod = pair.second;
        else if (pair.first == QLatin1String("CT"))
            destination = pair.second;
    }
    // Columns 2 and 3 stay empty here because they belong to the codes: the child rows fill just
    // those two, and the top row the other five.
    auto* top = new QTreeWidgetItem(
        QStringList{time, timeTake, QString(), QString(), output, connectMethod, destination});
    ui->TuneModel_tree->insertTopLevelItem(0, top);
    ui->TuneModel_tree->setCurrentItem(top);
    for (const QJsonValue& code : entry.value(QLatin1String("Code")).toArray()) {
        QString data, score;
        for (const QJsonValue& v : code.toArray()) {
            const auto pair = splitPair(v.toString());
            qCDebug(lcTavrinDebug) << pair.first << pair.second;
            if (pair.first == QLatin1String("CRD"))
                data = pair.second;
            else if (pair.first == QLatin1String("CRS"))
                score = pair.second;
        }
        qCDebug(lcTavrinDebug) << "--------------";
        // Constructing the item with its parent attaches it, so it needs no variable and is freed
        // along with the top row.
        new QTreeWidgetItem(top, QStringList{QString(), QString(), data, score, QString(), QString(), QString()});
    }
    // The newest entry is at index 0, so the oldest is removed from the end: with a limit of 100,
    // the 101st entry pushes out the first. The loop also catches up after the limit was lowered.
    // Taking an item out makes the caller its owner, hence the delete, which frees its codes too.
    while (ui->TuneModel_tree->topLevelItemCount() > m_entryLimit)
        delete ui->TuneModel_tree->takeTopLevelItem(ui->TuneModel_tree->topLevelItemCount() - 1);
    ui->TuneModel_tree->expandAll();
}
