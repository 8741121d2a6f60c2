// "Senior Configuration" of the image page: the groups of
// "./Conf/ImageDetailedConfig.ui" and a tip after size or offset changes.
#pragma once

#include "UnitCentralWidget/Framework/BaseSetting.h"

class QLabel;

class CImageDetailedSetting : public CBaseSetting {
    Q_OBJECT
public:
    explicit CImageDetailedSetting(QWidget* parent = nullptr);
    ~CImageDetailedSetting() override;

    // Drops anything but parameter updates of this page's own connected device.
    void updateParam(CRvMessagePtr message);
    // Takes effect the next time the tip is shown; a timer already running keeps its old interval.
    void setTipInterval(int ms) { m_tipInterval = ms; }

    QLabel* tipLabel() const { return m_tips; }
    QTimer& tipTimer() { return m_tipTimer; }

public slots:
    // Also builds the groups, so groupCount() means something only after this call.
    void setDevice(const CRvDevicePtr& device) override;
    void retranslateUi() override;
    void onCompleteTraining(QString command);

signals:
    void tipRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showTip();

    QLabel* m_tips = nullptr;
    QVBoxLayout* m_groupLayout = nullptr;
    QTimer m_tipTimer;
    // In milliseconds, so the tip stays for ten seconds by default.
    int m_tipInterval = 10000;
};
