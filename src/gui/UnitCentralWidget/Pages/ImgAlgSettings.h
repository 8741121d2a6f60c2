// One-key panel of one connected reader: its automatic functions as four buttons,
// each enabled only when the reader offers the function.
#pragma once

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QWidget>

class QToolButton;

class CImgAlgSettings : public QWidget, public CObserver {
    Q_OBJECT
public:
    CImgAlgSettings(const CRvDevicePtr& device, QWidget* parent = nullptr);

    void update(CRvMessagePtr) override {}
    void retranslateUi();

signals:
    void signPushButtonClicked(CRvDevicePtr device, QString command, bool confirm);
    // "One key Setting" of a connected reader: the one-key auto-tune is asked for.
    void signOneKeySetting(CRvDevicePtr device);

public slots:
    void on_btn_oneKeySetting_clicked();
    void on_btn_autoLight_clicked();
    void on_btn_autoFocus_clicked();
    void on_btn_readCode_clicked();

private:
    void request(const char* command);

    CRvDevicePtr m_device;
    QToolButton* m_oneKey = nullptr;
    QToolButton* m_autoLight = nullptr;
    QToolButton* m_autoFocus = nullptr;
    QToolButton* m_readCode = nullptr;
};
