// Parameter group of the grid pages: rows placed at (row, column) of a two-column
// grid, controls optionally bound to one entry of a selector ("Name&Selector&&Entry"),
// "config" caption rows, two-entry enumerations as radio buttons. Updates reach the
// controls through a queued signal of the group itself. Too narrow for two columns,
// the rows stand in one column in reading order.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"
#include "UnitCentralWidget/Groups/GroupHeader.h"

#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <vector>

class CBaseControl;
class CLabelColumn;
class CLabelShowControl;
class QFrame;
class QGridLayout;
class QLabel;

class CGroupConfigWithGridLayout : public QWidget {
    Q_OBJECT
public:
    using Positions = std::map<QString, QPair<int, int>>; // entry text -> (row, column)

    explicit CGroupConfigWithGridLayout(QWidget* parent = nullptr);
    ~CGroupConfigWithGridLayout() override;

    void setDevice(const CRvDevicePtr& device);
    void setGroup(const QString& name, const QStringList& entries, const Positions& positions);
    void createControls();
    void updateParam(CRvMessagePtr message);
    void readCameraValues();
    void retranslateUi();
    void setExpand(bool expand);
    bool hasControls() const { return m_hasControls; }
    std::vector<CBaseControl*> lockControls() const { return m_lockControls; }
    void refreshLockControls();

    // Inspection (pages and tests).
    QString groupName() const { return m_name; }
    QStringList entries() const { return m_entries; }
    const std::vector<CBaseControl*>& controls() const { return m_controls; }
    const std::vector<CLabelShowControl*>& captionControls() const { return m_captions; }
    QGridLayout* grid() const { return m_grid; }
    QFrame* paramsFrame() const { return m_paramsFrame; }
    bool hiddenByTriggerRule() const { return m_hiddenByRule; }
    int columnCount() const { return m_columns; }

    // Width of the parameter frame from which the rows stand in two columns.
    static constexpr int kTwoColumnWidth = 740;

signals:
    void sigVisible(CGroupConfigWithGridLayout* group, bool visible);
    void signPushButtonClicked(CRvDevicePtr device, QString command, bool confirm);
    void sigUpdateRecieve(CRvMessagePtr message);

public slots:
    void handleUpdate(CRvMessagePtr message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildForm();
    QString title() const;
    bool readAll();
    // Puts the rows into the grid in `columns` (1 or 2) columns.
    void placeRows(int columns);
    int twoColumnWidth() const;
    // The controls in the order they read the camera: the selector-bound rows of
    // each selector's first entry after its other entries, the selectors last, so a
    // read leaves each selector at the entry of the rows right under it.
    std::vector<CBaseControl*> readOrder(const std::vector<CBaseControl*>& controls) const;

    QFrame* m_frame = nullptr;
    SGroupHeader m_head;
    QFrame* m_paramsFrame = nullptr;
    QGridLayout* m_grid = nullptr;

    CRvDevicePtr m_device;
    QString m_name;
    QStringList m_entries;
    Positions m_positions;
    bool m_built = false;
    bool m_hasControls = true;
    bool m_visible = true;
    bool m_foldState = true; // starts unfolded
    bool m_hiddenByRule = false;
    std::vector<CBaseControl*> m_controls;
    std::vector<CLabelShowControl*> m_captions;
    std::vector<CBaseControl*> m_lockControls;

    struct SCell {
        QWidget* row;
        int x;
        int y;
    };
    std::vector<SCell> m_cells;
    QLabel* m_fillers[2] = {nullptr, nullptr};
    int m_highestRow = -1;
    int m_columns = 2;
    CLabelColumn* m_labelColumn = nullptr;
    // Per bound control: its selector and whether it is bound to that selector's
    // first entry; per selector's own control: that it is one.
    struct SBinding {
        QString selector;
        bool firstEntry = false;
        bool isSelector = false;
    };
    std::map<const CBaseControl*, SBinding> m_bindings;
    QStringList m_selectorNames; // selectors with bound rows in this group
};
