// Tuning log of one connected reader: trigger inputs and auto-tuning results the
// reader reports over its message channel, newest first, at most 50 of each.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QWidget>

class CRunLogJsonData;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class CTuneLogForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 50;

    CTuneLogForm(const CRvDevicePtr& device, QWidget* parent = nullptr);
    ~CTuneLogForm() override;

    // Notifying thread: passes a message-channel event of this page's device on, queued.
    void receiveMessage(CRvMessagePtr message);
    void retranslateUi();

    QTreeWidget* triggerTree() const { return m_triggerTree; }
    QTreeWidget* resultTree() const { return m_resultTree; }

signals:
    void update_recieve(CRvMessagePtr message);

public slots:
    void Update(CRvMessagePtr message);

private:
    void addItemRow(QTreeWidgetItem* parent, const QString& item);
    void applyLanguage();
    static void trim(QTreeWidget* tree);

    CRvDevicePtr m_device;
    CRunLogJsonData* m_table = nullptr;
    bool m_tableRead = false;
    QLabel* m_triggerLabel = nullptr;
    QLabel* m_cameraLabel = nullptr;
    QTreeWidget* m_triggerTree = nullptr;
    QTreeWidget* m_resultTree = nullptr;
};
