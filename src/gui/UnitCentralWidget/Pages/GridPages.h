// Settings pages whose whole content is a grid page description file: the I/O
// control page and the data processing page.
#pragma once

#include "UnitCentralWidget/Framework/BaseSetting.h"

#include "LogicProcessor/Acquisition/Observer.h"

class CGridDescriptionPage : public CBaseSettingWithGridLayout, public CObserver {
    Q_OBJECT
public:
    struct SKind {
        const char* observerName;
        int channelKind;
        const char* file;
        const char* formWidget;
        bool onlyWhileVisible; // parameter updates dropped while the page is hidden
    };
    CGridDescriptionPage(const CRvDevicePtr& device, QWidget* parent, const SKind& kind);
    ~CGridDescriptionPage() override;

    void update(CRvMessagePtr message) override;

signals:
    void messageReceived(CRvMessagePtr message);

private:
    void onMessage(CRvMessagePtr message);

    bool m_onlyWhileVisible;
};

class CIOControlSettings : public CGridDescriptionPage {
    Q_OBJECT
public:
    explicit CIOControlSettings(const CRvDevicePtr& device, QWidget* parent = nullptr);
};

class CDataProcessing : public CGridDescriptionPage {
    Q_OBJECT
public:
    explicit CDataProcessing(const CRvDevicePtr& device, QWidget* parent = nullptr);
};
