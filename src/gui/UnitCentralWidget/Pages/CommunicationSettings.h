// Communication page of one connected reader: five channel buttons (Ethernet,
// serial, PLC, FTP, networking) over the channels' grid pages.
#pragma once

#include "UnitCentralWidget/Framework/BaseSetting.h"

#include "LogicProcessor/Acquisition/Observer.h"

#include <vector>

class QStackedWidget;
class QToolButton;

// One channel's parameter grid with its own subscription to the reader. It is built into a layout
// that belongs to the channel's page, so that layout must exist before the node.
class CCommunicationSettingNode : public CBaseSettingWithGridLayout, public CObserver {
    Q_OBJECT
public:
    CCommunicationSettingNode(const QString& file, QVBoxLayout* layout, const CRvDevicePtr& device, int channelKind,
                              QWidget* parent);
    ~CCommunicationSettingNode() override;

    void update(CRvMessagePtr message) override;

signals:
    // Carries a message from update() on the observer thread to onMessage() on the GUI thread.
    void messageReceived(CRvMessagePtr message);

private:
    void onMessage(CRvMessagePtr message);
};

class CCommunicationSettings : public QWidget, public CObserver {
    Q_OBJECT
public:
    CCommunicationSettings(const CRvDevicePtr& device, QWidget* parent = nullptr);
    ~CCommunicationSettings() override;

    void update(CRvMessagePtr message) override;
    // The node is kept in m_nodes and deleted by the destructor; callers do not delete it.
    void addNode(const QString& file, QVBoxLayout* layout, const CRvDevicePtr& device, int channelKind);
    void initChannelButtons();
    void updateChannelButton(const QString& feature);
    void setButtonEnable(QToolButton* button, bool state);
    // Depends on the sender of the running signal, so it is called from a button's slot only.
    void showChannelPage();
    void retranslateUi();

    const std::vector<CCommunicationSettingNode*>& nodes() const { return m_nodes; }
    QStackedWidget* stack() const { return m_stack; }

signals:
    // Emitted by update() after it matched the reader and the message type; onUpdateRecieve() then
    // looks at the feature name.
    void updateRecieve(CRvMessagePtr message);

public slots:
    void onUpdateRecieve(CRvMessagePtr message);
    void on_EthernetT_btn_clicked();
    void on_Serial_btn_clicked();
    void on_PLC_btn_clicked();
    void on_FTP_btn_clicked();
    void on_NetBuilding_btn_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void select(QToolButton* button);
    bool readBool(const char* name) const;
    bool connected() const;

    CRvDevicePtr m_device;
    std::vector<CCommunicationSettingNode*> m_nodes;
    // Entry i belongs to button i in m_buttons; a new channel has to extend both in the same
    // place.
    QStringList m_enableNames;
    std::vector<QToolButton*> m_buttons;
    QStackedWidget* m_stack = nullptr;
};
