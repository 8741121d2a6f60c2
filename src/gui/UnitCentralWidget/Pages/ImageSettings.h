// Image page of one connected reader: common and detailed sub-pages.
#pragma once

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QWidget>

class CImageCommonSetting;
class CImageDetailedSetting;
class QButtonGroup;
class QStackedWidget;
class QToolButton;

// QWidget has to stay the first base: Qt's moc expects the QObject branch of a multiple
// inheritance to come first.
class CImageSettings : public QWidget, public CObserver {
    Q_OBJECT
public:
    CImageSettings(const CRvDevicePtr& device, QWidget* parent = nullptr);
    ~CImageSettings() override;

    // Implements the observer callback and at the same time hides the update() overloads of
    // QWidget, so a repaint of this page has to be asked for as QWidget::update().
    void update(CRvMessagePtr message) override;
    void retranslateUi();

    // The accessors hand out the stored pointer as it is, so a caller gets null while the member
    // is not yet assigned.
    CImageCommonSetting* commonSetting() const { return m_common; }
    CImageDetailedSetting* detailedSetting() const { return m_detailed; }
    QStackedWidget* stack() const { return m_stack; }

signals:
    void signPushButtonClicked(CRvDevicePtr device, QString command, bool confirm);
    void messageReceived(CRvMessagePtr message);

public slots:
    void on_btn_quick_clicked();
    void on_btn_detailed_clicked();
    void onCompleteTraining(QString command);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onMessage(CRvMessagePtr message);

    CRvDevicePtr m_device;
    QToolButton* m_quick = nullptr;
    QToolButton* m_detailedButton = nullptr;
    QStackedWidget* m_stack = nullptr;
    CImageCommonSetting* m_common = nullptr;
    CImageDetailedSetting* m_detailed = nullptr;
};
