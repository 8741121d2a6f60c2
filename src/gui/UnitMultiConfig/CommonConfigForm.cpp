/*
 * Builds an empty scroll area bound to one device and passes that device's parameter updates on
 * through its signal; nothing is put into the area here.
 */
#include "UnitMultiConfig/CommonConfigForm.h"

#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>

CCommonConfigForm::CCommonConfigForm(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CCommonConfigForm"));
    setWindowTitle(QStringLiteral("CCommonConfigForm"));
    resize(530, 421);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    // The scroll area sizes its contents itself from here on, so the geometry given to them below
    // holds only until the first layout.
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(0, 0, 527, 418);
    auto* layout = new QVBoxLayout(contents);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    scroll->setWidget(contents);
    grid->addWidget(scroll, 0, 0);
}

void CCommonConfigForm::setDevice(CRvDevicePtr device)
{
    m_device = std::move(device);
}

void CCommonConfigForm::dispatchMessage(CRvMessagePtr message)
{
    // The null test comes first because the message is then asked for its device and type; updates
    // of other devices end here.
    if (message && message->getDevice() == m_device && message->getType() == EN_MSG_PARAM_UPDATE)
        emit update_recieve(message);
}
