// Pop-up that sets the camera's code angle filter for the four code directions
// 0, 90, 180 and 270: per direction whether the filter is on and its two angles.
// The selector "CodeAngleFilterSelector" is written before every read and write.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QDialog>
#include <QMetaObject>
#include <QString>
#include <QVector>

class CCodeAngleFilterDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCodeAngleFilterDlg(QWidget* parent = nullptr);
    ~CCodeAngleFilterDlg() override;

    void setDevice(const CRvDevicePtr& device);
    void connectControls();
    void disconnectControls();
    void showFilterState(const QString& direction, bool enabled);
    void loadFilterValues(const QString& direction);
    void retranslateUi();

public slots:
    void onFilterEnableClicked(bool checked);
    void onSpinboxValueChanged(double value);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();

    CRvDevicePtr m_device;
    const QString m_selector = QStringLiteral("CodeAngleFilterSelector");
    const QString m_enable = QStringLiteral("CodeAngleFilterEnable");
    const QString m_direct = QStringLiteral("CodeAngleDirect");
    const QString m_inverse = QStringLiteral("CodeAngleInverse");
    class QLabel* m_title = nullptr;
    QVector<class QLabel*> m_directLabels;
    QVector<class QLabel*> m_inverseLabels;
};
