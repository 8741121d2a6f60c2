/*
 * Builds a column of four tool buttons for the automatic functions of one reader and turns their
 * clicks into signals. The device is asked once, in the constructor, which functions it offers,
 * and this decides what is enabled. The connection is checked again at the click, since it can
 * change while the panel is open. Three buttons pass a command name through request(), while the
 * one-key button has a signal of its own.
 */
#include "UnitCentralWidget/Pages/ImgAlgSettings.h"

#include "LogicProcessor/Acquisition/RvDevice.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

CImgAlgSettings::CImgAlgSettings(const CRvDevicePtr& device, QWidget* parent)
    : QWidget(parent), CObserver("CImgAlgSettings"), m_device(device)
{
    setObjectName("CImgAlgSettings");
    resize(471, 505);
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName("frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* h = new QHBoxLayout(frame);
    h->setObjectName("horizontalLayout");
    h->setSpacing(0);
    h->setContentsMargins(14, 14, 14, 14);
    h->addSpacerItem(new QSpacerItem(218, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* v = new QVBoxLayout;
    v->setObjectName("verticalLayout");
    v->setSpacing(0);
    v->addSpacing(120);
    // Creates one button and stores it through the reference in the given member. Calls append to
    // the column, so their order is the order on screen; the last button asks for no gap.
    auto make = [&](QToolButton*& button, const char* name, bool enabled, bool gapAfter) {
        button = new QToolButton(frame);
        button->setObjectName(name);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setEnabled(enabled);
        button->setMinimumSize(180, 40);
        v->addWidget(button);
        if (gapAfter)
            v->addSpacing(40);
    };
    // Without a device the && stops before the availability call, and the button is made but stays
    // disabled.
    const bool have = m_device != nullptr;
    make(m_oneKey, "btn_oneKeySetting", have && m_device->autoTuneAvailable(), true);
    make(m_autoLight, "btn_autoLight", have && m_device->autoLightAvailable(), true);
    make(m_autoFocus, "btn_autoFocus", have && m_device->autoFocusAvailable(), true);
    make(m_readCode, "btn_readCode", have && m_device->codeTrainAvailable(), false);
    v->addStretch();
    h->addLayout(v);
    h->addSpacerItem(new QSpacerItem(218, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(frame, 0, 0);
    retranslateUi();
    // Connects the on_btn_..._clicked slots by object name, so it must run after the buttons
    // exist, and renaming a button cuts its slot off.
    QMetaObject::connectSlotsByName(this);
}

void CImgAlgSettings::retranslateUi()
{
    setWindowTitle(QStringLiteral("CImgAlgSettings"));
    m_oneKey->setText(tr("One key Setting"));
    m_autoLight->setText(tr("Auto Brightness"));
    m_autoFocus->setText(tr("One Focus Setting"));
    m_readCode->setText(tr("ReadCode Train"));
}

// Drops the click silently when the reader is absent or disconnected. The true asks the receiver
// of the signal for a confirmation.
void CImgAlgSettings::request(const char* command)
{
    if (m_device && m_device->isConnected())
        emit signPushButtonClicked(m_device, QString::fromLatin1(command), true);
}

void CImgAlgSettings::on_btn_oneKeySetting_clicked()
{
    if (m_device && m_device->isConnected())
        emit signOneKeySetting(m_device);
}

void CImgAlgSettings::on_btn_autoLight_clicked() { request("AutoLight"); }
void CImgAlgSettings::on_btn_autoFocus_clicked() { request("AutoFocus"); }
void CImgAlgSettings::on_btn_readCode_clicked() { request("CodeTrain"); }
