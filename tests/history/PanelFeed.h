// Hands the device manager's parameter updates and message-channel events to
// the read-result panel on the GUI thread, as the video area does.
#pragma once

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "UnitHistoryWidget/HistoryWidget.h"

#include <QPointer>

namespace historytest {

class PanelFeed : public CObserver {
public:
    explicit PanelFeed(CHistoryWidget* panel) : CObserver(QStringLiteral("PanelFeed")), m_panel(panel)
    {
        CDeviceManager::instance()->attach(this);
    }
    ~PanelFeed() { CDeviceManager::instance()->detach(this); }
    void update(CRvMessagePtr message) override
    {
        if (!message)
            return;
        QPointer<CHistoryWidget> panel(m_panel);
        if (message->getType() == EN_MSG_CHANNEL_EVENT)
            QMetaObject::invokeMethod(
                m_panel,
                [this, panel, message] {
                    if (panel)
                        panel->onMessageChannelEvent(message);
                    ++m_events;
                },
                Qt::QueuedConnection);
        else if (message->getType() == EN_MSG_PARAM_UPDATE)
            QMetaObject::invokeMethod(
                m_panel, [panel, message] { if (panel) panel->onParamUpdate(message); }, Qt::QueuedConnection);
    }

    // Message-channel events handed to the panel so far (GUI thread).
    int events() const { return m_events; }

private:
    CHistoryWidget* m_panel;
    int m_events = 0;
};

} // namespace historytest
