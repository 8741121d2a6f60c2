// Command and training prompt (interim: runs the command feature and reports its
// end, until the full prompt lands).
#pragma once

#include "LogicProcessor/RvMessageFwd.h"
#include "UIComponent/CommonDlg.h"

class CTrainingStartPrompt : public CCommonDlg {
    Q_OBJECT
public:
    CTrainingStartPrompt(QWidget* parent, bool windowModal);
    ~CTrainingStartPrompt() override;

    void startCommand(CRvDevicePtr device, QString command);
    void retranslateUi();

signals:
    void sigCompleteTraining(QString command);
};
