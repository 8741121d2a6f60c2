// The information pane of the device list: an "Interface Info" and a "Device Info"
// section whose field rows are reused by label and kept in the order they are written.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QObject>
#include <QString>

class CDiscoveryRootForm;
class QTreeWidget;
class QTreeWidgetItem;

class CDeviceInfoPane : public QObject {
    Q_OBJECT
public:
    // Item data role of a field row's label (column 0), untranslated.
    static constexpr int LabelRole = Qt::UserRole + 23;

    // Makes the two sections, hidden, as the first rows of `tree`.
    explicit CDeviceInfoPane(QTreeWidget* tree, QObject* parent = nullptr);

    QTreeWidgetItem* interfaceSection() const { return m_interfaceSection; }
    QTreeWidgetItem* deviceSection() const { return m_deviceSection; }
    CDiscoveryRootForm* interfaceHeader() const { return m_interfaceHeader; }
    CDiscoveryRootForm* deviceHeader() const { return m_deviceHeader; }

    void setSectionsVisible(bool visible);
    // Both sections filled from the device; a device without its SDK camera leaves them empty.
    void show(const CRvDevicePtr& device);
    // Both sections empty.
    void showNothing();
    // Sets the value of the field row of `label` in a section, reusing the row of that label
    // and placing it after the rows shown; a row not set since the last fill stays hidden.
    static void updateDeviceInfoItem(QTreeWidgetItem* section, const QString& label, const QString& value);
    // Hides every field row of a section.
    static void hideFields(QTreeWidgetItem* section);
    // The value of a field already shown (the access status follows its message).
    void updateField(const QString& label, const QString& value);
    void retranslateUi();

    // The name of a GigE access status, as the "Access Status" field shows it.
    static QString accessStatusName(int status);

private:
    void fillInterface(const CRvDevicePtr& device);
    void fillDevice(const CRvDevicePtr& device);
    // Expands the sections; a header shows and checks its box while its section has rows.
    void finish();

    QTreeWidget* m_tree;
    CDiscoveryRootForm* m_interfaceHeader = nullptr;
    CDiscoveryRootForm* m_deviceHeader = nullptr;
    QTreeWidgetItem* m_interfaceSection = nullptr;
    QTreeWidgetItem* m_deviceSection = nullptr;
};
