// Overview of a camera's configurations: one column per configuration, paged.
#pragma once

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/MultiConfig/MultiCfgJsonData.h"

#include <QVector>
#include <QWidget>

#include <array>
#include <vector>

class CConfigGroup;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QToolButton;

// The columns stay in m_groups in the order of their configuration index, and a page is a slice of
// that list, so an index passed to these methods counts over all pages and not within the visible
// one.
class CConfigShowForm : public QWidget {
    Q_OBJECT
public:
    explicit CConfigShowForm(QWidget* parent = nullptr);
    ~CConfigShowForm() override;

    void initUI(CRvDevicePtr device);
    void addConfigGroup(const SMultiCfgParamList& params, const SMultiCfgInfo& record);
    // One column per pair of the two lists, the page laid out once.
    void addConfigGroups(const std::vector<SMultiCfgParamList>& params, const std::vector<SMultiCfgInfo>& records);
    // Later columns move down by one and are renumbered, so indexes held by a caller are stale
    // afterwards. An index out of range is ignored.
    void removeConfigGroup(int index);
    void setConfigGroupName(int index, const QString& name);
    void updateConfigGroup(int index, const SMultiCfgParamList& params);
    // The column of `index` shows the stored configuration: name, values and marks.
    void showStoredConfig(int index, const SMultiCfgParamList& params, const SMultiCfgInfo& record, bool current);
    // Columns a page, kept within 1..4.
    void setPageSize(int size);
    void setGroupMode(int mode);
    void dispatchMessage(CRvMessagePtr message);
    void retranslateUi();

    // Gives a reference to the live list: it changes with the next add or remove, and the form
    // keeps owning the columns.
    const QVector<CConfigGroup*>& groups() const { return m_groups; }
    int currentPage() const { return m_currentPage; }
    int pageSize() const { return m_pageSize; }
    int fillerCount() const { return m_fillerCount; }
    QToolButton* lastPageButton() const { return m_btnLast; }
    QToolButton* nextPageButton() const { return m_btnNext; }
    QLabel* pageLabel() const { return m_labelPage; }
    QHBoxLayout* columnLayout() const { return m_groupLayout; }

signals:
    // Links dispatchMessage() to onUpdateRecieve(), after the device has been matched.
    void update_recieve(CRvMessagePtr message);

public slots:
    void on_btnLastPage_clicked();
    void on_btnNextPage_clicked();
    void onUpdateRecieve(CRvMessagePtr message);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void appendGroup(const SMultiCfgParamList& params, const SMultiCfgInfo& record);
    void refreshPage();
    void updateButtons();
    int lastPage() const;
    void applyStretch();

    CRvDevicePtr m_device;
    QVector<CConfigGroup*> m_groups;
    // Set when columns are added or removed or the page size changes; the next refreshPage() acts
    // on it and clears it.
    bool m_gotoLastPage = false;
    // How many fillers, counted from the front of m_fillers, are in the layout now. refreshPage()
    // needs it to take out exactly those.
    int m_fillerCount = 0;
    int m_currentPage = 0;
    int m_pageSize = 3;
    // Owned by this form even while they are in the layout, which is why the destructor takes them
    // out before deleting them.
    std::array<QSpacerItem*, 4> m_fillers{};
    QHBoxLayout* m_groupLayout = nullptr;
    QToolButton* m_btnLast = nullptr;
    QToolButton* m_btnNext = nullptr;
    QLabel* m_labelPage = nullptr;
};
