#include "UnitCentralWidget/CentralWidget.h"

#include "LogicProcessor/ApplicationState.h"
#include "LogicProcessor/RvDevice.h"
#include "UnitDeviceList/DiscoveryDevicesForm.h"

#include <QVBoxLayout>

CCentralWidget::CCentralWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CCentralWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_deviceForm = new CDiscoveryDevicesForm(this);
    layout->addWidget(m_deviceForm);
    connect(m_deviceForm, &CDiscoveryDevicesForm::select_device, this, &CCentralWidget::select_device);
    connect(m_deviceForm, &CDiscoveryDevicesForm::sigChangeModel, this, &CCentralWidget::sigChangeModel);
    connect(m_deviceForm, &CDiscoveryDevicesForm::openDeviceSuccess, this,
            [](CRvDevicePtr device) { CApplicationState::instance()->addDevice(device); });
    connect(m_deviceForm, &CDiscoveryDevicesForm::closeDeviceSuccess, this,
            [](CRvDevicePtr device) { CApplicationState::instance()->removeDevice(device); });
}

CCentralWidget::~CCentralWidget() = default;

void CCentralWidget::changeModel(EN_WORK_MODEL) {}

void CCentralWidget::setCurrentDevice(CRvDevicePtr device)
{
    if (device == m_current)
        return;
    m_current = device;
    m_deviceForm->setCurrentDevice(device);
}

void CCentralWidget::retranslateUi()
{
    m_deviceForm->retranslateUi();
}

void CCentralWidget::slotShowChunkData(bool) {}
void CCentralWidget::slotPushButtonClicked(EN_BUTTON_TYPE) {}
void CCentralWidget::onCompleteTraining(QString) {}
