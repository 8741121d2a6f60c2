// Widgets placed in the rows of the device list: the action strip of a device row,
// the header of a group row and the two status icons of a device row.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QFrame>
#include <QPushButton>
#include <QVector>

#include <functional>

class QCheckBox;
class QLabel;
class QToolButton;
class QTreeWidgetItem;
class CDiscoveryDevicesForm;

class CDiscoveryButtonsForm : public QFrame {
    Q_OBJECT
public:
    enum Layout { NoLayout = -1, Disconnected = 0, AccessControl = 1, UsbDisconnected = 2, Connected = 3, IpInvalid = 4 };

    explicit CDiscoveryButtonsForm(QWidget* parent = nullptr);
    ~CDiscoveryButtonsForm() override;

    // The layouts connect the buttons to the receiver's slots on_connectDevice(),
    // on_disconnectDevice(), on_modifyIp() and on_singleDeviceConfig().
    template <typename Receiver>
    void setDisconnectedState(Receiver* receiver, QTreeWidgetItem* item) { apply(Disconnected, slotsOf(receiver), item); }
    template <typename Receiver>
    void setAccessControlState(Receiver* receiver, QTreeWidgetItem* item) { apply(AccessControl, slotsOf(receiver), item); }
    template <typename Receiver>
    void setUsbDisconnectedState(Receiver* receiver, QTreeWidgetItem* item)
    {
        apply(UsbDisconnected, slotsOf(receiver), item);
    }
    template <typename Receiver>
    void setConnectedState(Receiver* receiver, QTreeWidgetItem* item) { apply(Connected, slotsOf(receiver), item); }
    template <typename Receiver>
    void setIpInvalidState(Receiver* receiver, QTreeWidgetItem* item) { apply(IpInvalid, slotsOf(receiver), item); }
    // Drops the connections of the current layout when they go to `receiver`.
    void disconnectButtons(QObject* receiver);
    // Tool tips of the four buttons; a disabled one also says why it is disabled.
    void retranslateUi();

    QString getDeviceKey(QTreeWidgetItem* item) const;
    int getDeviceType(QTreeWidgetItem* item) const;
    bool isDeviceConnected(const QString& key) const;

    int layoutNumber() const { return m_layout; }
    QPushButton* btnSingleCfg() const { return m_btnSingleCfg; }
    QPushButton* btnForceIP() const { return m_btnForceIP; }
    QPushButton* btnConnect() const { return m_btnConnect; }
    QPushButton* btnDisconnect() const { return m_btnDisconnect; }

private:
    // Connects a button to one slot of the receiver.
    using Link = std::function<QMetaObject::Connection(QPushButton*, Qt::ConnectionType)>;
    struct SSlots {
        QObject* receiver = nullptr;
        Link connectDevice, disconnectDevice, modifyIp, singleDeviceConfig;
    };
    template <typename Receiver>
    static SSlots slotsOf(Receiver* receiver)
    {
        auto link = [receiver](void (Receiver::*slot)()) -> Link {
            return [receiver, slot](QPushButton* button, Qt::ConnectionType type) {
                return QObject::connect(button, &QPushButton::clicked, receiver, slot, type);
            };
        };
        return {receiver, link(&Receiver::on_connectDevice), link(&Receiver::on_disconnectDevice),
                link(&Receiver::on_modifyIp), link(&Receiver::on_singleDeviceConfig)};
    }
    void apply(int layout, const SSlots& targets, QTreeWidgetItem* item);
    void connectButton(QPushButton* button, const Link& link, Qt::ConnectionType type = Qt::AutoConnection);

    QFrame* m_frame = nullptr;
    QPushButton* m_btnSingleCfg = nullptr;
    QPushButton* m_btnForceIP = nullptr;
    QPushButton* m_btnConnect = nullptr;
    QPushButton* m_btnDisconnect = nullptr;
    QObject* m_receiver = nullptr;
    int m_layout = NoLayout;
    QVector<QMetaObject::Connection> m_connections; // those of the current layout
};

class CDiscoveryRootForm : public QFrame {
    Q_OBJECT
public:
    explicit CDiscoveryRootForm(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    void setCheckBoxVisible(bool visible);
    void setChecked(bool checked);
    bool isCheckBoxVisible() const;
    bool isChecked() const;
    QCheckBox* checkBox() const { return m_checkBox; }
    QLabel* label() const { return m_label; }

signals:
    void signalCheckBoxClicked(bool checked);

public slots:
    void onClicked(bool checked);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHover(bool hover);

    QWidget* m_checkHolder = nullptr;
    QCheckBox* m_checkBox = nullptr;
    QLabel* m_label = nullptr;
};

class CDiscoveryIconForm : public QFrame {
    Q_OBJECT
public:
    CDiscoveryIconForm(CDiscoveryDevicesForm* owner, QWidget* parent = nullptr);
    // The width of the two marks at the form's right end.
    static int marksWidth();

    void setDevice(const CRvDevicePtr& device);
    CRvDevicePtr device() const { return m_device; }
    void setConfigStatus(int status);
    void setCommunicationStatus(int status);
    int configStatus() const;
    int communicationStatus() const;
    void retranslateUi();

    QToolButton* btnConfigured() const { return m_btnConfigured; }
    QToolButton* btnCommun() const { return m_btnCommun; }

public slots:
    void onBtnConfiguredClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDiscoveryDevicesForm* m_owner;
    CRvDevicePtr m_device;
    QFrame* m_frameStatus = nullptr;
    QToolButton* m_btnConfigured = nullptr;
    QToolButton* m_btnCommun = nullptr;
    int m_configStatus = -1;        // mirrors of the buttons' "Status" properties
    int m_communicationStatus = -1;
};
