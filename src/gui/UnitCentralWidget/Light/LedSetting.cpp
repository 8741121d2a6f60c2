/*
 * Builds a panel with a light picture above a list of light parameters, and sorts device messages
 * between the two. The caller sets the device before the group, because buildGroup hands the
 * device to the parameter list only once, while the picture takes it on each setDevice. Light
 * areas, picture and size arrive through separate setters that pass them straight to m_led. Title
 * texts come from the device's translation of m_groupName.
 */
#include "UnitCentralWidget/Light/LedSetting.h"

#include "UnitCentralWidget/Groups/GroupConfig.h"
#include "UnitCentralWidget/Light/MyLabel.h"

#include "LogicProcessor/Acquisition/RvDevice.h"
#include "LogicProcessor/Acquisition/RvMessage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CLedSetting::CLedSetting(QWidget* parent) : QWidget(parent)
{
    setWindowTitle("CLedSetting");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName("frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* fv = new QVBoxLayout(frame);
    auto* groupFrame = new QFrame(frame);
    groupFrame->setObjectName("groupFrame");
    auto* gh = new QHBoxLayout(groupFrame);
    gh->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(groupFrame);
    icon->setObjectName("InnerLightControl_icon");
    icon->setFixedSize(22, 22);
    icon->setMouseTracking(true);
    m_groupLabel = new QLabel(groupFrame);
    m_groupLabel->setObjectName("label_groupName");
    gh->addWidget(icon);
    gh->addWidget(m_groupLabel);
    gh->addStretch();
    fv->addWidget(groupFrame);

    auto* settingFrame = new QFrame(frame);
    settingFrame->setObjectName("settingFrame");
    settingFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* sv = new QVBoxLayout(settingFrame);
    sv->setContentsMargins(0, 0, 0, 0);
    auto* lightFrame = new QFrame(settingFrame);
    lightFrame->setObjectName("lightFrame");
    lightFrame->setFrameShape(QFrame::StyledPanel);
    lightFrame->setFrameShadow(QFrame::Raised);
    lightFrame->setMinimumWidth(210);
    auto* lh = new QHBoxLayout(lightFrame);
    lh->setContentsMargins(9, 9, 9, 9);
    m_led = new CMyLabel(lightFrame);
    m_led->setObjectName("ledWidget");
    m_led->setStyleSheet("border-color: rgb(255, 0, 0);");
    m_led->setFixedSize(200, 200);
    lh->addStretch();
    lh->addWidget(m_led);
    lh->addStretch();
    sv->addWidget(lightFrame);
    m_params = new CGroupConfig(settingFrame);
    m_params->setObjectName("paramsWidget");
    sv->addWidget(m_params);
    fv->addWidget(settingFrame);
    outer->addWidget(frame);
}

void CLedSetting::setDevice(const CRvDevicePtr& device)
{
    m_device = device;
    m_led->setDevice(device);
    if (m_device)
        m_groupLabel->setText(m_device->translateName(m_groupName));
}

void CLedSetting::setGroup(const QString& groupName, const QStringList& items)
{
    m_groupName = groupName;
    m_items = items;
    buildGroup();
}

// Runs once per object: m_built keeps a repeated setGroup from filling m_params again, though the
// new name and items are still stored.
void CLedSetting::buildGroup()
{
    if (m_built)
        return;
    if (m_device)
        m_groupLabel->setText(m_device->translateName(m_groupName));
    m_params->setDevice(m_device);
    m_params->setGroup(QString(), m_items);
    m_built = true;
}

void CLedSetting::setLightGroups(const QVector<SLightGroup>& groups) { m_led->setLightGroups(groups); }

void CLedSetting::setBackground(const QString& imageName, const QString& folder)
{
    m_led->setBackgroundImg(imageName, folder);
}

void CLedSetting::setBackgroundSize(int width, int height)
{
    m_led->setFixedWidth(200);
    // Without a width there is nothing to scale, so the widget takes a 200 by 200 square.
    if (width == 0) {
        m_led->setFixedHeight(200);
        return;
    }
    // Whole-number scale; a picture narrower than the widget is drawn at scale 1.
    const int scale = std::max(1, width / 200);
    // A 600 by 450 picture gives scale 3 and a widget 200 wide and 150 high. m_led divides the
    // light areas by the same scale, so scale and height have to change together.
    m_led->setScale(scale);
    m_led->setFixedHeight(height / scale);
}

void CLedSetting::updateParam(CRvMessagePtr message)
{
    if (!message || !message->getDevice() || !message->getDevice()->isConnected())
        return;
    const updateParamItemPtr item = message->getParamItem();
    if (!item)
        return;
    // A light group's own value concerns the picture alone; the early return keeps it from
    // m_params even when m_items lists the same name.
    if (m_led->isLightName(item->name)) {
        m_led->onParamUpdate(message);
        return;
    }
    // The two user set names pass although m_items need not list them; on UserSetLoad m_led reads
    // all its light states again.
    if (m_items.contains(item->name) || item->name == "UserSetSave" || item->name == "UserSetLoad") {
        m_led->onParamUpdate(message);
        m_params->updateParam(message);
    }
}

void CLedSetting::retranslateUi()
{
    if (m_device)
        m_groupLabel->setText(m_device->translateName(m_groupName));
    m_params->retranslateUi();
}
