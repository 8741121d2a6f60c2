// "Common Configuration" of the code-reading page: one picture button per code
// type, the decoding and pre-processing groups and the reading-area rows.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class CGroupConfig;
class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class CAlgorithmAreaWidget : public QWidget {
    Q_OBJECT
public:
    explicit CAlgorithmAreaWidget(QWidget* parent = nullptr);
    ~CAlgorithmAreaWidget() override;

    // CAlgorithmSettings calls this from its constructor before initWidget, and passes the pointer
    // on unchecked, so it may be null or belong to a reader that is not connected.
    void setDevice(const CRvDevicePtr& device);
    // The page runs this from its constructor for a connected reader, after setDevice. For a
    // reader that is offline at that moment the call is skipped.
    void initWidget();
    void updateParam(CRvMessagePtr message);
    // The page also calls this when initWidget was skipped, so it must not depend on buttons,
    // groups or rows that initWidget would have prepared.
    void retranslateUi();
    void updateCodeWidgetVisible(const QString& barCodeSwitch, const QString& matrixCodeSwitch);
    void updateAllBarCodeIcon();
    void uploadAllMatrixCodeIcon();
    bool switchToVisionMode();

    // Inspection (tests).
    QStringList barCodeNames() const { return m_barCodeNames; }
    QStringList matrixCodeNames() const { return m_matrixCodeNames; }
    const std::vector<CGroupConfig*>& groups() const { return m_groups; }
    static QString picturePath(const QString& text, bool on);

signals:
    void barcode_enable_receive(CRvMessagePtr message);
    void barcode_event_receive(CRvMessagePtr message);
    void userSetLoadSig();
    // The kind must be the untranslated name, such as BarCodeROI, and not the caption of the row.
    // CAlgorithmSettings::editROI compares it with literal names and passes it on to select the
    // region's parameters.
    void ROIDrawBtn_Clicked(QString kind);

public slots:
    void changeMatrixCodeValue(bool checked);
    void changeBarCodeValue(bool checked);
    void userSetLoadSlot();
    void onEventUpdataProperty(QString name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onEnableReceive(CRvMessagePtr message);
    void onEventReceive(CRvMessagePtr message);
    void addCodeItems(QBoxLayout* layout, const QString& title, const QStringList& entries);
    void addROIItem(const QString& kind, QBoxLayout* layout);
    void createButtons(QGridLayout* grid, QStringList& names, bool barCode);
    void changeValue(bool barCode);
    void refreshIcons(const QStringList& names, bool barCode);
    void setButtonState(QToolButton* button, bool on, bool barCode);
    bool connected() const;

    CRvDevicePtr m_device;
    QStringList m_barCodeNames;
    QStringList m_matrixCodeNames;
    Qt::CaseSensitivity m_case = Qt::CaseInsensitive;
    std::vector<CGroupConfig*> m_groups;
    QWidget* m_barCodeWidget = nullptr;
    QWidget* m_matrixCodeWidget = nullptr;
    // One reading-area row. The pointers start as null, so a row has to be filled before its label
    // or button is used.
    struct SRoiRow {
        QString kind;
        QLabel* label = nullptr;
        QPushButton* button = nullptr;
    };
    std::vector<SRoiRow> m_roiRows;
    bool m_built = false;
};
