#include "UnitClientSetting/TrainingStartPrompt.h"

#include "LogicProcessor/RvDevice.h"

CTrainingStartPrompt::CTrainingStartPrompt(QWidget* parent, bool windowModal) : CCommonDlg(parent, false, windowModal)
{
    setObjectName(QStringLiteral("CTrainingStartPrompt"));
    resize(502, 362);
}

CTrainingStartPrompt::~CTrainingStartPrompt() = default;

void CTrainingStartPrompt::startCommand(CRvDevicePtr device, QString command)
{
    if (device)
        device->setParamCmdValue(command.toLatin1().constData());
}

void CTrainingStartPrompt::retranslateUi() {}
