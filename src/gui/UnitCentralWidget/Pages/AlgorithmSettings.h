// Code-reading page of one connected reader: the code types panel, the detailed
// page and the roads that draw a reading region on a live camera picture.
#pragma once

#include "LogicProcessor/Acquisition/Observer.h"
#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

class CAlgorithmAreaWidget;
class CAlgorithmDetailedSetting;
class CComboBoxEx;
class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

// QWidget has to stay the first base, because Qt's moc expects the QObject-derived class there
// when a class has several bases. The second base, CObserver, supplies the update() that is
// overridden below.
class CAlgorithmSettings : public QWidget, public CObserver {
    Q_OBJECT
public:
    CAlgorithmSettings(const CRvDevicePtr& device, QWidget* parent = nullptr);
    ~CAlgorithmSettings() override;

    // A plain method here, not an override, so a caller needs the concrete type to pass on a
    // language change.
    void retranslateUi();
    void update(CRvMessagePtr message) override;
    // The numbers are declared as four edges. A caller that holds a corner with a width and height
    // has to convert them first, and the order is left, top, right, bottom.
    bool setRect(const QString& kind, int left, int top, int right, int bottom, bool enable);
    void editROI(const QString& kind);
    void editAreaROI();
    // Static, so a status can be turned into text without a page or a reader at hand.
    static QString captureStatusText(int status);

    // Inspection (pages and tests).
    CAlgorithmAreaWidget* areaWidget() const { return m_area; }
    CAlgorithmDetailedSetting* detailedSetting() const { return m_detailed; }
    QStackedWidget* stack() const { return m_stack; }
    CComboBoxEx* roiKinds() const { return m_kinds; }
    // The region dialogs of the last use (null before the first).
    QDialog* roiDialog() const { return m_roiDialog; }
    // The QPointer behind this turns null by itself when the dialog is deleted, so callers test
    // the result at each use and do not store it.
    QDialog* areaDialog() const { return m_areaDialog; }

signals:
    // The reader travels with the command, so a receiver needs no access to the private m_device.
    void signPushButtonClicked(CRvDevicePtr device, QString command, bool confirm);
    void messageReceived(CRvMessagePtr message);

public slots:
    // The on_, object name, signal name pattern is the one QMetaObject::connectSlotsByName() looks
    // for. Where slots are bound that way, renaming a slot or its widget loses the connection
    // without a compile error.
    void on_btn_detailed_clicked();
    void on_btn_quick_clicked();
    void on_btn_readCode_clicked();
    void on_btn_addCodeTrain_clicked();
    void on_btn_ROIEdit_clicked();
    void on_btn_multiROIEdit_clicked();
    void comboBoxROIKindsIndexChanged(int index);
    void btnROIResetClicked();
    void initControl();

private:
    void onMessage(CRvMessagePtr message);
    bool connected() const;
    QString kindFromCombo() const;

    CRvDevicePtr m_device;
    // Kept until the next use; Qt children of the page.
    QPointer<QDialog> m_roiDialog;
    QPointer<QDialog> m_areaDialog;
    bool m_barCodeRoi = false, m_matrixCodeRoi = false, m_visionRoi = false, m_exposureRoi = false, m_focusRoi = false;

    QFrame* m_title = nullptr;
    QButtonGroup* m_buttonGroup = nullptr;
    QPushButton* m_quick = nullptr;
    QPushButton* m_detailedButton = nullptr;
    QToolButton* m_readCode = nullptr;
    QToolButton* m_addCodeTrain = nullptr;
    QStackedWidget* m_stack = nullptr;
    CAlgorithmAreaWidget* m_area = nullptr;
    CAlgorithmDetailedSetting* m_detailed = nullptr;
    QFrame* m_roiSetFrame = nullptr;
    QFrame* m_multiRoiFrame = nullptr;
    QLabel* m_roiTypeLabel = nullptr;
    CComboBoxEx* m_kinds = nullptr;
    QPushButton* m_roiEdit = nullptr;
    QPushButton* m_roiReset = nullptr;
    QLabel* m_areaLabel = nullptr;
    QPushButton* m_multiRoiEdit = nullptr;
};
