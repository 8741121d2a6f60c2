/*
 * Shows what one reader reports while it tunes, as a flat list of trigger inputs above a tree of
 * results. A message enters through receiveMessage(), which filters it and emits a queued signal;
 * Update() then parses its JSON on the thread of the widget and adds rows at the top. A table read
 * from the reader in the constructor turns short item names and numbers into readable text,
 * through addItemRow() for results and directly for the trigger state. trim() bounds both trees
 * after a report has been added.
 */
#include "UnitCentralWidget/Pages/TuneLogForm.h"
#include "JsonReader.h"

#include "LogicProcessor/Results/RunLogJsonData.h"
#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "LogicProcessor/Core/Preferences.h"
#include "UIComponent/Widgets/ColumnFit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

namespace {
const uint32_t kRunLogTable = 0x80001;

// Shortens a text at its start: a report's time keeps its time of day.
class LeftEliding : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call fills the option from the index; the change afterwards touches this one
    // option, so columns without this delegate keep the elide mode of the view.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideLeft;
    }
};

QFrame* panel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    return f;
}
} // namespace

CTuneLogForm::CTuneLogForm(const CRvDevicePtr& device, QWidget* parent) : QWidget(parent), m_device(device)
{
    // Made before anything else because retranslateUi(), at the end of the constructor, writes the
    // language into it even when no table could be read.
    m_table = new CRunLogJsonData;
    setObjectName("CTuneLogForm");
    setWindowTitle("CTuneLogForm");
    resize(356, 735);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_2");
    outer->setSpacing(20);
    outer->setContentsMargins(0, 0, 0, 0);

    QFrame* trigger = panel(this, "frameTrigger");
    auto* tg = new QGridLayout(trigger);
    tg->setObjectName("gridLayout_3");
    tg->setSpacing(0);
    tg->setContentsMargins(0, 0, 0, 0);
    m_triggerLabel = new QLabel(trigger);
    m_triggerLabel->setObjectName("TriggerLabel");
    m_triggerLabel->setMinimumHeight(35);
    m_triggerLabel->setAlignment(Qt::AlignCenter);
    m_triggerTree = new QTreeWidget(trigger);
    m_triggerTree->setObjectName("TriggerTree");
    m_triggerTree->setColumnCount(4);
    m_triggerTree->header()->setDefaultAlignment(Qt::AlignCenter);
    m_triggerTree->setColumnWidth(0, 150);
    m_triggerTree->setRootIsDecorated(false);
    // The page is narrow: the columns share its width rather than push the state out of
    // sight; the time gives way first, from its date.
    tavrin::fitColumnsToWidth(m_triggerTree, {150}, 0);
    // A view does not take ownership of its delegate, so the tree is made its parent and destroys
    // it.
    m_triggerTree->setItemDelegateForColumn(0, new LeftEliding(m_triggerTree));
    tg->addWidget(m_triggerLabel, 0, 0, 1, 2);
    tg->addWidget(m_triggerTree, 1, 0, 1, 2);
    outer->addWidget(trigger, 1);

    QFrame* log = panel(this, "frameLog");
    auto* lv = new QVBoxLayout(log);
    lv->setObjectName("verticalLayout");
    m_cameraLabel = new QLabel(log);
    m_cameraLabel->setObjectName("CameraLabel");
    m_cameraLabel->setFixedHeight(35);
    lv->addWidget(m_cameraLabel);
    auto* scroll = new QScrollArea(log);
    scroll->setObjectName("scrollArea");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* contents = new QWidget;
    contents->setObjectName("scrollAreaWidgetContents");
    auto* grid = new QGridLayout(contents);
    grid->setObjectName("gridLayout");
    grid->setContentsMargins(0, 0, 0, 0);
    m_resultTree = new QTreeWidget(contents);
    m_resultTree->setObjectName("resultTree");
    m_resultTree->setColumnCount(1);
    m_resultTree->setHeaderHidden(true);
    grid->addWidget(m_resultTree, 0, 0);
    scroll->setWidget(contents);
    lv->addWidget(scroll);
    outer->addWidget(log, 3);

    // receiveMessage() can run on the notifying thread, while widgets may be touched only on the
    // GUI thread. The queued connection carries the message across; a direct one would change the
    // trees from the wrong thread.
    connect(this, &CTuneLogForm::update_recieve, this, &CTuneLogForm::Update, Qt::QueuedConnection);
    std::vector<uint8_t> bytes;
    // A return of 0 means the read succeeded. With no device, a failed read or an empty answer the
    // page still works, but with one result column.
    if (m_device && m_device->readGeneralData(kRunLogTable, bytes) == 0 && !bytes.empty()) {
        m_tableRead = m_table->setData(QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
        if (m_tableRead) {
            // The second column, for values, appears only when the table was accepted. Otherwise
            // addItemRow() still stores the value, but the tree has no column to show it in.
            m_resultTree->setColumnCount(2);
            m_resultTree->setColumnWidth(0, 200);
        }
    }
    retranslateUi();
}

// The table is no child of the widget, so Qt would not delete it; the trees and labels are
// children and go by themselves.
CTuneLogForm::~CTuneLogForm() { delete m_table; }

void CTuneLogForm::applyLanguage()
{
    CConfiguration* config = CConfiguration::instance();
    // Language code 1 clears the flag; every other code, and a missing configuration, sets it.
    m_table->m_bChinese = !(config && config->languageCode == 1);
}

// Renews labels, headers and the language of the table. Rows already in the trees keep the text
// they were made with.
void CTuneLogForm::retranslateUi()
{
    m_triggerLabel->setText(tr("Trigger Input"));
    m_cameraLabel->setText(tr("Camera Log"));
    m_triggerTree->setHeaderLabels({tr("Time"), tr("Mode"), tr("Format"), tr("State")});
    applyLanguage();
}

// Lets through channel events of this page's own device and drops the rest, including a null
// message. Update() relies on this, as it uses the message without a check.
void CTuneLogForm::receiveMessage(CRvMessagePtr message)
{
    if (message && message->getType() == EN_MSG_CHANNEL_EVENT && m_device && message->getDevice() == m_device)
        emit update_recieve(message);
}

void CTuneLogForm::addItemRow(QTreeWidgetItem* parent, const QString& item)
{
    // Only the first colon splits, so "A:1:2" gives the name "A" and the value "1:2". An item
    // without a colon is put whole in both columns.
    const int colon = item.indexOf(':');
    QString name = colon < 0 ? item : item.left(colon);
    QString value = colon < 0 ? item : item.mid(colon + 1);
    // The table decides what is replaced: type 1 changes the name alone, type 2 looks up name and
    // value together. For other types, or when a lookup fails, the row shows the text as received.
    const int type = m_table->getItemType(name);
    if (type == 1) {
        QString text;
        if (m_table->getItemName(name, text))
            name = text;
    } else if (type == 2) {
        bool ok = false;
        const int number = value.toInt(&ok);
        QString itemText, valueText;
        if (m_table->getEnumText(name, ok ? number : 0, itemText, valueText)) {
            name = itemText;
            if (!valueText.isEmpty()) // a value the table has no text for stays as it came
                value = valueText;
        }
    }
    new QTreeWidgetItem(parent, {name, value});
}

// New rows go in at index 0, so the oldest is last and is removed first. With 51 rows the one at
// index 50 goes. takeTopLevelItem() hands over ownership, so the delete is needed and takes the
// child rows along.
void CTuneLogForm::trim(QTreeWidget* tree)
{
    while (tree->topLevelItemCount() > kMaxRows)
        delete tree->takeTopLevelItem(tree->topLevelItemCount() - 1);
}

// Text that is not a JSON object is ignored. The two sections below are independent: a report may
// carry a result, a trigger input, both or neither.
void CTuneLogForm::Update(CRvMessagePtr message)
{
    QJsonParseError error;
    const QJsonDocument doc = tavrin::parseJson(message->getMsgEventArg().data.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject o = doc.object();
    const QString time = o.value("Time").toString();
    if (o.contains("Result")) {
        auto* top = new QTreeWidgetItem(QStringList{time});
        m_resultTree->insertTopLevelItem(0, top);
        auto* output = new QTreeWidgetItem(top, QStringList{tr("Result Output")});
        // toArray() gives an empty array for a missing or differently typed value, so the loop is
        // then skipped and the heading stays without children.
        for (const QJsonValue& v : o.value("Result").toArray())
            addItemRow(output, v.toString());
        int n = 0;
        for (const QJsonValue& code : o.value("Code").toArray()) {
            // The increment comes before use, so the codes are numbered from 1.
            auto* row = new QTreeWidgetItem(top, QStringList{tr("Read Code ") + QString::number(++n)});
            for (const QJsonValue& v : code.toArray())
                addItemRow(row, v.toString());
        }
        trim(m_resultTree);
        m_resultTree->setCurrentItem(top);
        // Opens the whole tree, so older results the user had collapsed open again with each new
        // one.
        m_resultTree->expandAll();
    }
    if (o.contains("TriggerInput")) {
        const QJsonObject in = o.value("TriggerInput").toObject();
        QString format, mode, state;
        // Keys may come in any order and unknown ones are skipped; a field that is absent leaves
        // its cell empty.
        for (auto it = in.begin(); it != in.end(); ++it) {
            if (it.key() == "TF") {
                format = it.value().toString();
            } else if (it.key() == "TM") {
                mode = it.value().toString();
            } else if (it.key() == "TS") {
                const int number = it.value().toInt();
                QString itemText, valueText;
                // The state arrives as a number. It is shown as text only when the table has a
                // non-empty one for it, otherwise as the number itself.
                const bool known = m_table->getEnumText("TS", number, itemText, valueText) && !valueText.isEmpty();
                state = known ? valueText : QString::number(number);
            }
        }
        // The values must stand in the order of the header labels: time, mode, format, state.
        auto* row = new QTreeWidgetItem(QStringList{time, mode, format, state});
        row->setTextAlignment(0, Qt::AlignCenter);
        for (int c = 0; c < row->columnCount(); ++c)
            row->setToolTip(c, row->text(c)); // whole where the column elides it
        m_triggerTree->insertTopLevelItem(0, row);
        m_triggerTree->setCurrentItem(row);
    }
    trim(m_triggerTree);
}
