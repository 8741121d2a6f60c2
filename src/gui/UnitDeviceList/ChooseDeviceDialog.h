// Process-wide, non-modal chooser of the connected GigE cameras to configure together.
#pragma once

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Core/RvMessageFwd.h"
#include "Utils/Constants.h"

#include <QDialog>
#include <QHeaderView>

class QLabel;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

// Header whose section 0 is a check box for "all rows".
class TableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    TableHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

    bool isTicked() const { return m_ticked; }
    bool isPartial() const { return m_tristate && m_partial; }

signals:
    void viewStateChanged(int state);

public slots:
    void onStateChanged(int state);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    bool m_pressed = false;
    bool m_ticked = false;
    bool m_tristate = false;
    bool m_partial = false;
    bool m_hover = false;
};

// Carries the chooser's mode changes to those who listen before the chooser exists
// (it is made the first time it is opened).
class CChooseDeviceNotifier : public QObject {
    Q_OBJECT
public:
    static CChooseDeviceNotifier* instance();

signals:
    void modeChanged(EN_WORK_MODEL model);

private:
    CChooseDeviceNotifier() = default;
};

class ChooseDeviceDialog : public QDialog, public CObserver {
    Q_OBJECT
public:
    // Role of column 0 holding the camera key.
    static constexpr int KeyRole = Qt::UserRole + 10;

    // Made on the first call; its modeChanged also reaches CChooseDeviceNotifier.
    static ChooseDeviceDialog* getInstance();
    // The dialog, or null while nothing has opened it.
    static ChooseDeviceDialog* madeInstance();
    ~ChooseDeviceDialog() override;

    void showDialog();
    void addDeviceInfo(CRvDevicePtr device);
    void removeDeviceInfo(CRvDevicePtr device);
    void update(CRvMessagePtr message) override;

    QStandardItemModel* model() const { return m_model; }
    TableHeaderView* header() const { return m_header; }
    QPushButton* configButton() const { return m_configButton; }
    QTreeView* table() const { return m_table; }

signals:
    void modelStateChanged(int state);
    void modeChanged(EN_WORK_MODEL model);
    void deviceMessage(CRvMessagePtr message);

public slots:
    void cancelClicked();
    void configClicked();
    void onHeaderViewStateChanged(int state);
    void onItemChanged(QStandardItem* item);

private:
    explicit ChooseDeviceDialog(QWidget* parent = nullptr);
    void onDeviceMessage(CRvMessagePtr message);

    QStandardItemModel* m_model = nullptr;
    TableHeaderView* m_header = nullptr;
    QTreeView* m_table = nullptr;
    QPushButton* m_configButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
