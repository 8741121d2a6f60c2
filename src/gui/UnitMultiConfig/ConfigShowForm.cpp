/*
 * Lays out one column per configuration in pages and passes device messages on to the columns.
 * Adding, removing or resizing sets m_gotoLastPage and then runs refreshPage(), which takes the
 * columns and fillers out of the layout and puts back those of the current page, followed by
 * updateButtons(). Unused places on a page are taken by spacer items from m_fillers, of which the
 * first m_fillerCount are in the layout. Messages go from dispatchMessage() through a signal to
 * onUpdateRecieve(), which hands them to every column, visible or not.
 */
#include "UnitMultiConfig/ConfigShowForm.h"

#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UnitMultiConfig/ConfigGroup.h"

#include "Pellor.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

CConfigShowForm::CConfigShowForm(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CConfigShowForm"));
    resize(866, 615);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    frameLayout->setSpacing(6);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_groupLayout = new QHBoxLayout();
    m_groupLayout->setObjectName(QStringLiteral("groupHLayout"));
    m_groupLayout->setSpacing(0);
    frameLayout->addLayout(m_groupLayout);
    layout->addWidget(frame);

    auto* buttons = new QFrame(this);
    buttons->setObjectName(QStringLiteral("frame_btn"));
    buttons->setFrameShape(QFrame::StyledPanel);
    buttons->setFrameShadow(QFrame::Raised);
    buttons->setFixedHeight(30);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setObjectName(QStringLiteral("horizontalLayout"));
    buttonLayout->setSpacing(0);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    // Expanding spacers at both ends keep the page buttons and the page number in the middle.
    buttonLayout->addSpacerItem(new QSpacerItem(227, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnLast = new QToolButton(buttons);
    m_btnLast->setObjectName(QStringLiteral("btnLastPage"));
    m_btnLast->setFixedWidth(100);
    m_btnLast->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_labelPage = new QLabel(buttons);
    m_labelPage->setObjectName(QStringLiteral("label_curPageNum"));
    m_labelPage->setFixedWidth(40);
    m_labelPage->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_labelPage->setAlignment(Qt::AlignCenter);
    m_btnNext = new QToolButton(buttons);
    m_btnNext->setObjectName(QStringLiteral("btnNextPage"));
    m_btnNext->setFixedWidth(100);
    m_btnNext->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    buttonLayout->addWidget(m_btnLast);
    buttonLayout->addWidget(m_labelPage);
    buttonLayout->addWidget(m_btnNext);
    buttonLayout->addSpacerItem(new QSpacerItem(226, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(buttons);

    // The fillers are created once and reused by each layout pass. Their number, four, is also the
    // largest page size, so a page never needs more than there are.
    for (QSpacerItem*& filler : m_fillers)
        filler = new QSpacerItem(20, 10, QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Sets texts on the buttons and the page label, so it has to run after they are created.
    retranslateUi();
    connect(m_btnLast, &QToolButton::clicked, this, &CConfigShowForm::on_btnLastPage_clicked);
    connect(m_btnNext, &QToolButton::clicked, this, &CConfigShowForm::on_btnNextPage_clicked);
    connect(this, &CConfigShowForm::update_recieve, this, &CConfigShowForm::onUpdateRecieve);
}

CConfigShowForm::~CConfigShowForm()
{
    // Fillers not in the layout are ours to delete; the layout owns the others.
    for (int i = 0; i < m_groupLayout->count();)
        if (m_groupLayout->itemAt(i)->spacerItem())
            m_groupLayout->takeAt(i);
        else
            ++i;
    // The loop above took the spacers out of the layout without deleting them, so each filler,
    // placed or not, is deleted exactly once here.
    for (QSpacerItem* filler : m_fillers)
        delete filler;
    // Deleting a child widget also removes it from its parent's list, so the QWidget destructor
    // does not delete the columns again.
    qDeleteAll(m_groups);
}

void CConfigShowForm::initUI(CRvDevicePtr device)
{
    // A null or disconnected device is logged but still stored; onUpdateRecieve() tests the
    // connection again for each message.
    if (!device || !device->isConnected())
        LogPrint(PELLOR_LEVEL_ERROR, "UnitMultiConfig\\CConfigShowForm", 101, "CConfigShowForm::initUI",
                 "[ERROR] Device is NULL or disConnect.[%s:%d][]", "UnitMultiConfig\\CConfigShowForm", 101);
    m_device = std::move(device);
}

// Page numbers start at 0. With 3 columns a page, 6 columns give (6 - 1) / 3 = 1, the second page,
// whereas 6 / 3 would name an empty third one. Without columns the result is page 0.
int CConfigShowForm::lastPage() const
{
    const int n = m_groups.size();
    return n > 0 ? (n - 1) / m_pageSize : 0;
}

void CConfigShowForm::updateButtons()
{
    const int n = m_groups.size();
    m_btnLast->setEnabled(n > 0 && (n - 1) / m_pageSize > 0);
    // Adding, removing and resizing end on the last page, so there is no next page to go to.
    m_btnNext->setEnabled(false);
}

// Leaves the layout alone so that addConfigGroups() can append many columns and lay them out once.
// The caller has to follow with refreshPage() and updateButtons().
void CConfigShowForm::appendGroup(const SMultiCfgParamList& params, const SMultiCfgInfo& record)
{
    auto* group = new CConfigGroup(this);
    // The device is set before init(), so initUI() has to run before columns are added.
    group->setDevice(m_device);
    group->init(params, record, false);
    group->setMode(1);
    group->showConfigurePage();
    m_groups.append(group);
    m_gotoLastPage = true;
}

void CConfigShowForm::addConfigGroup(const SMultiCfgParamList& params, const SMultiCfgInfo& record)
{
    appendGroup(params, record);
    refreshPage();
    updateButtons();
}

void CConfigShowForm::addConfigGroups(const std::vector<SMultiCfgParamList>& params,
                                      const std::vector<SMultiCfgInfo>& records)
{
    // Stops at the end of the shorter list; surplus entries of the longer one get no column.
    for (std::size_t i = 0; i < params.size() && i < records.size(); ++i)
        appendGroup(params[i], records[i]);
    refreshPage();
    updateButtons();
}

void CConfigShowForm::removeConfigGroup(int index)
{
    if (index < 0 || index >= m_groups.size())
        return;
    CConfigGroup* group = m_groups.takeAt(index);
    m_groupLayout->removeWidget(group);
    delete group;
    // The columns behind the removed one moved down a place and must learn their new index: after
    // removing 1 from 0 to 3, the former 2 and 3 become 1 and 2.
    for (int i = 0; i < m_groups.size(); ++i)
        m_groups[i]->setConfigIndex(i);
    m_gotoLastPage = true;
    refreshPage();
    updateButtons();
}

void CConfigShowForm::setConfigGroupName(int index, const QString& name)
{
    if (index >= 0 && index < m_groups.size() && m_groups[index])
        m_groups[index]->setTitle(name);
}

void CConfigShowForm::updateConfigGroup(int index, const SMultiCfgParamList& params)
{
    if (index >= 0 && index < m_groups.size() && m_groups[index])
        m_groups[index]->updateParamList(params);
}

void CConfigShowForm::showStoredConfig(int index, const SMultiCfgParamList& params, const SMultiCfgInfo& record,
                                       bool current)
{
    if (index >= 0 && index < m_groups.size() && m_groups[index])
        m_groups[index]->showStored(params, record, current);
}

void CConfigShowForm::setPageSize(int size)
{
    // A size of 0 becomes 1 and a size of 9 becomes 4. The lower bound keeps the page divisions
    // from dividing by zero, the upper one keeps the filler index inside m_fillers.
    m_pageSize = qBound(1, size, int(m_fillers.size()));
    m_gotoLastPage = true;
    refreshPage();
    updateButtons();
}

void CConfigShowForm::setGroupMode(int mode)
{
    for (CConfigGroup* group : qAsConst(m_groups)) {
        group->setMode(mode);
        // Mode 1 selects the configure page of each column; any other value selects the switch
        // page.
        if (mode == 1)
            group->showConfigurePage();
        else
            group->showSwitchPage(true);
    }
}

void CConfigShowForm::dispatchMessage(CRvMessagePtr message)
{
    // Messages of other devices are dropped here, so the columns receive only those of their own
    // device.
    if (message && message->getDevice() == m_device)
        emit update_recieve(message);
}

void CConfigShowForm::onUpdateRecieve(CRvMessagePtr message)
{
    if (!m_device || !m_device->isConnected())
        return;
    for (CConfigGroup* group : qAsConst(m_groups))
        group->dispatchMessage(message);
}

void CConfigShowForm::retranslateUi()
{
    for (CConfigGroup* group : qAsConst(m_groups))
        group->retranslate();
    setWindowTitle(tr("CConfigShowForm"));
    m_btnLast->setText(tr("Previous"));
    m_btnNext->setText(tr("Next"));
    m_labelPage->setText(QString::number(m_currentPage + 1));
}

void CConfigShowForm::refreshPage()
{
    const int n = m_groups.size();
    // The flag is used up here, so paging with the buttons afterwards keeps the page the user
    // chose.
    if (m_gotoLastPage) {
        m_currentPage = lastPage();
        m_gotoLastPage = false;
    }
    // All columns leave the layout, not only the visible ones, so that the page is rebuilt in
    // index order with the fillers behind.
    for (CConfigGroup* group : qAsConst(m_groups)) {
        group->hide();
        m_groupLayout->removeWidget(group);
    }
    // m_fillerCount still holds the number placed by the previous pass, which may have had another
    // page size. removeItem() gives the spacers back without deleting them.
    for (int i = 0; i < m_fillerCount; ++i)
        m_groupLayout->removeItem(m_fillers[i]);
    int shown = 0;
    for (int i = 0; i < n; ++i) {
        // Page 1 with 3 columns a page covers the indexes 3 to 5. With 5 columns only 3 and 4
        // exist, so shown becomes 2 and one filler takes the third place.
        if (i >= m_currentPage * m_pageSize && i <= (m_currentPage + 1) * m_pageSize - 1 && m_groups[i]) {
            m_groupLayout->addWidget(m_groups[i]);
            m_groups[i]->show();
            ++shown;
        }
    }
    m_labelPage->setText(QString::number(m_currentPage + 1));
    m_fillerCount = m_pageSize - shown;
    for (int i = 0; i < m_fillerCount; ++i)
        m_groupLayout->addItem(m_fillers[i]);
    // The stretch belongs to the items in the layout, so it is set again after each rebuild.
    applyStretch();
    update();
}

void CConfigShowForm::applyStretch()
{
    // The columns of a page share its width; the fillers of a page not full keep only
    // their own, so the room is the columns' and their texts show whole.
    for (int i = 0; i < m_pageSize && i < m_groupLayout->count(); ++i)
        m_groupLayout->setStretch(i, m_groupLayout->itemAt(i)->spacerItem() ? 0 : 1);
}

void CConfigShowForm::on_btnLastPage_clicked()
{
    if (m_currentPage > 0)
        --m_currentPage;
    if (m_currentPage == 0)
        m_btnLast->setEnabled(false);
    // Going back leaves a page behind the current one, so Next becomes usable whatever
    // updateButtons() had set.
    m_btnNext->setEnabled(true);
    refreshPage();
}

void CConfigShowForm::on_btnNextPage_clicked()
{
    if (m_currentPage < lastPage())
        ++m_currentPage;
    if (m_currentPage == lastPage())
        m_btnNext->setEnabled(false);
    m_btnLast->setEnabled(true);
    refreshPage();
}

void CConfigShowForm::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void CConfigShowForm::resizeEvent(QResizeEvent* event)
{
    applyStretch();
    QWidget::resizeEvent(event);
}
