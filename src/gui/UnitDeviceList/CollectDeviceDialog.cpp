/*
 * Lets the user pick, add, rename or delete named lists of devices in a dialog, and checks the
 * names before it closes with OK. A row is a list item plus a widget carrying a number and a name
 * editor, and that number, not the row position, is what callers get back. setCollectLists fills
 * the rows, and two getters read the names and the current choice. The current row links the
 * parts: changing it locks the name editor of the row left behind.
 */
#include "UnitDeviceList/CollectDeviceDialog.h"

#include "UIComponent/Dialogs/OwnTitleBar.h"
#include "UIComponent/Modal/CommonMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

CCollectDeviceWidget::CCollectDeviceWidget(int index, const QString& name, QWidget* parent)
    : QFrame(parent), m_index(index)
{
    setObjectName(QStringLiteral("CCollectDeviceWidget"));
    setFixedHeight(40);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(10);
    m_serial = new QLabel(QString::number(index), this);
    m_serial->setObjectName(QStringLiteral("label_serial"));
    m_serial->setMinimumWidth(24);
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_btnUpdate = new QPushButton(this);
    m_btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    m_btnUpdate->setMinimumWidth(80);
    m_btnDel = new QPushButton(this);
    m_btnDel->setObjectName(QStringLiteral("btnDel"));
    m_btnDel->setFixedSize(28, 28);
    layout->addWidget(m_serial);
    layout->addWidget(m_lineEdit, 1);
    layout->addWidget(m_btnUpdate);
    layout->addWidget(m_btnDel);
    retranslateUi();
    // An empty name puts the default text in as the real name, not as a placeholder, so adding two
    // lists without renaming one makes accept report a duplicate.
    m_lineEdit->setText(name.isEmpty() ? tr("Create a new device favorite list") : name);
    m_lineEdit->setEnabled(false);
    connect(m_btnDel, &QPushButton::clicked, this, [this] { emit btn_Del_Clicked(m_index); });
    connect(m_btnUpdate, &QPushButton::clicked, this, [this] {
        // Enabled before setFocus, since a disabled widget takes no keyboard focus. The signal
        // then makes this row current in the dialog, which locks the previous one.
        m_lineEdit->setEnabled(true);
        m_lineEdit->setFocus();
        emit btn_Update_Clicked(m_index);
    });
}

void CCollectDeviceWidget::retranslateUi()
{
    m_btnUpdate->setText(tr("Rename"));
    m_btnDel->setToolTip(tr("Delete"));
}

QString CCollectDeviceWidget::getListName() const { return m_lineEdit->text(); }
void CCollectDeviceWidget::disableNameEdit() { m_lineEdit->setEnabled(false); }

// ---------------------------------------------------------------------------

CCollectDeviceDialog::CCollectDeviceDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CollectDeviceDialog"));
    setWindowTitle(tr("Add device to favorites list"));
    setMinimumWidth(781);
    resize(781, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    m_hint = new QLabel(tr("Add the selected device to the following list or to the new list"), this);
    m_hint->setObjectName(QStringLiteral("label_Hint"));
    m_hint->setWordWrap(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setMouseTracking(true);
    m_btnAdd = new QPushButton(tr("Add   New   Collected   List"), this);
    m_btnAdd->setObjectName(QStringLiteral("btn_AddCollectList"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setProperty("highlight", true);
    m_ok->setDefault(true);
    layout->addWidget(m_hint);
    layout->addWidget(m_list, 1);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_btnAdd);
    addRow->addStretch(1);
    layout->addLayout(addRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {m_ok, m_cancel}) {
        b->setMinimumSize(88, 30);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // The first selection has no previous item. Moving on locks the row left behind: its typed
    // name stays, but editing it again needs another Rename.
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem*, QListWidgetItem* previous) {
        if (!previous)
            return;
        if (auto* row = qobject_cast<CCollectDeviceWidget*>(m_list->itemWidget(previous)))
            row->disableNameEdit();
    });
    connect(m_btnAdd, &QPushButton::clicked, this, &CCollectDeviceDialog::on_btnAdd_Clicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &CCollectDeviceDialog::accept);
    // A caption with only a close button, drawn by the dialog itself: it works without a window manager too.
    tavrin::giveOwnTitleBar(this);
}

CCollectDeviceWidget* CCollectDeviceDialog::rowWidget(int row) const
{
    return qobject_cast<CCollectDeviceWidget*>(m_list->itemWidget(m_list->item(row)));
}

void CCollectDeviceDialog::appendRow(int index, const QString& name)
{
    auto* item = new QListWidgetItem(m_list);
    // The list sizes an embedded widget from its item's hint, so the 40 here matches the fixed
    // height of the row widget.
    item->setSizeHint(QSize(650, 40));
    auto* row = new CCollectDeviceWidget(index, name, m_list);
    m_list->setItemWidget(item, row);
    connect(row, &CCollectDeviceWidget::btn_Del_Clicked, this, &CCollectDeviceDialog::on_btnDel_Clicked);
    connect(row, &CCollectDeviceWidget::btn_Update_Clicked, this, &CCollectDeviceDialog::on_btnUpdate_Clicked);
}

void CCollectDeviceDialog::setCollectLists(const std::vector<QString>& names)
{
    m_list->clear();
    // Numbers start at 1 again. Three names get 1, 2 and 3 and set m_lastIndex to 3, so the next
    // list added with the button is 4, even if row 3 was deleted before.
    int index = 0;
    for (const QString& name : names)
        appendRow(++index, name);
    m_lastIndex = index;
}

void CCollectDeviceDialog::addListRow(int index)
{
    appendRow(index, QString());
    // The new row is the last one; making it current lets getCurrentListIndex return it without
    // another click.
    m_list->setCurrentRow(m_list->count() - 1);
}

void CCollectDeviceDialog::getCollectLists(std::map<int, QString>& out) const
{
    // Keyed by row number, so deletions leave gaps: rows 1, 2 and 3 without 2 give the keys 1 and
    // 3.
    out.clear();
    for (int r = 0; r < m_list->count(); ++r)
        if (CCollectDeviceWidget* row = rowWidget(r))
            out[row->getIndex()] = row->getListName();
}

// Returns false and leaves out untouched when no row is current, for instance straight after a
// deletion.
bool CCollectDeviceDialog::getCurrentListIndex(int& out) const
{
    QListWidgetItem* item = m_list->currentItem();
    auto* row = item ? qobject_cast<CCollectDeviceWidget*>(m_list->itemWidget(item)) : nullptr;
    if (!row)
        return false;
    out = row->getIndex();
    return true;
}

void CCollectDeviceDialog::on_btnAdd_Clicked() { addListRow(++m_lastIndex); }

void CCollectDeviceDialog::on_btnDel_Clicked()
{
    for (int r = 0; r < m_list->count(); ++r) {
        if (rowWidget(r) == sender()) {
            // Deselecting first runs the currentItemChanged handler while the row's item and
            // widget still exist. No list is current afterwards, whichever row was deleted.
            m_list->setCurrentRow(-1);
            m_list->setCurrentItem(nullptr);
            delete m_list->takeItem(r);
            return;
        }
    }
}

void CCollectDeviceDialog::on_btnUpdate_Clicked()
{
    for (int r = 0; r < m_list->count(); ++r)
        if (rowWidget(r) == sender())
            m_list->setCurrentRow(r);
}

void CCollectDeviceDialog::accept()
{
    // Names are compared trimmed and case-sensitively: "Lab" and " Lab " clash, "Lab" and "lab" do
    // not.
    QSet<QString> seen;
    for (int r = 0; r < m_list->count(); ++r) {
        CCollectDeviceWidget* row = rowWidget(r);
        if (!row)
            continue;
        const QString name = row->getListName().trimmed();
        QString problem;
        if (name.isEmpty())
            problem = tr("The name of a favorites list can not be empty.");
        else if (seen.contains(name))
            problem = tr("The favorites list \"%1\" exists already.").arg(tavrin::escapeMessageText(name));
        // The first problem selects its row and returns without QDialog::accept, so the dialog
        // stays open for a correction. The name is escaped above because the message is shown with
        // font markup.
        if (!problem.isEmpty()) {
            m_list->setCurrentRow(r);
            showMessageBox(QStringLiteral("<font size='8'>") + problem + QStringLiteral("</font>"), this,
                           tavrin::MsgOk, tavrin::MsgWarning);
            return;
        }
        seen.insert(name);
    }
    QDialog::accept();
}
