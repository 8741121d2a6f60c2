// Auto-tune page of one connected reader: auto-tune over the whole picture or over
// regions drawn on a live picture, and the advanced tuning parameters.
#pragma once

#include "UnitCentralWidget/Framework/BaseSetting.h"

#include "LogicProcessor/Acquisition/Observer.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

class CAutoSetting : public CBaseSetting, public CObserver {
    Q_OBJECT
public:
    CAutoSetting(const CRvDevicePtr& device, QWidget* parent = nullptr);
    ~CAutoSetting() override;

    void update(CRvMessagePtr message) override;
    void restoreTriggerType();

    QWidget* advancedWidget() const { return m_advanced; }
    // The region dialog of the last multi-code tuning (null before the first).
    QDialog* regionDialog() const { return m_regionDialog; }

public slots:
    void retranslateUi() override;
    void on_checkBox_stateChanged(int state);
    void on_btn_AutoTune_clicked();
    void on_btn_MutilCodeTune_clicked();
    void on_btn_startAutoTune_clicked();
    void onROIDlgClosed();

signals:
    void messageReceived(CRvMessagePtr message);

private:
    bool commandFree();
    void onMessage(CRvMessagePtr message);

    QPointer<QDialog> m_regionDialog; // kept until the next use; a Qt child of the page
    bool m_restoreTrigger = false;
    QString m_savedTrigger;
    QLabel* m_title = nullptr;
    QLabel* m_advancedLabel = nullptr;
    QCheckBox* m_checkBox = nullptr;
    QWidget* m_advanced = nullptr;
    QFrame* m_multiFrame = nullptr;
    QPushButton* m_autoTune = nullptr;
    QPushButton* m_multiTune = nullptr;
    QToolButton* m_start = nullptr;
};
