// "Senior Configuration" of the code-reading page: the groups of
// "./Conf/AlgorithmDetailedConfig.ui" and the multi-region code matching switch.
#pragma once

#include "UnitCentralWidget/Framework/BaseSetting.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

class CAlgorithmDetailedSetting : public CBaseSetting {
    Q_OBJECT
public:
    explicit CAlgorithmDetailedSetting(QWidget* parent = nullptr);
    ~CAlgorithmDetailedSetting() override;

    void updateParam(CRvMessagePtr message);

    QFrame* editFrame() const { return m_frameEdit; }
    QCheckBox* matchBox() const { return m_checkBox; }
    // The region editor of the last use (null before the first).
    QDialog* areaDialog() const { return m_areaDialog; }

public slots:
    void setDevice(const CRvDevicePtr& device) override;
    void retranslateUi() override;
    void createGroups(QBoxLayout* layout) override;
    void on_checkBox_ROI_stateChanged(int state);
    void on_pushButton_ROI_clicked();

signals:
    void matchSwitchReceived(bool on);

private:
    void showMatch(bool on);

    QVBoxLayout* m_groupLayout = nullptr;
    QFrame* m_frameEdit = nullptr;
    QCheckBox* m_checkBox = nullptr;
    QLabel* m_switchLabel = nullptr;
    QLabel* m_roiLabel = nullptr;
    QPushButton* m_roiButton = nullptr;
    QPointer<QDialog> m_areaDialog; // kept until the next use; a Qt child of the page
};
