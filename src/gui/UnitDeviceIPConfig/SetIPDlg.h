// Dialog giving a GigE camera a new persistent address and user ID, with its worker.
#pragma once

#include "Ostrakam/Ostrakam.h"
#include "UIComponent/Dialogs/MadeOnUse.h"

#include <QDialog>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>

class CCommonTitleBar;
class CWaitDialog;
class QLabel;
class QLineEdit;
class QPushButton;

class CSetIpThread : public QThread {
    Q_OBJECT
public:
    explicit CSetIpThread(QObject* parent = nullptr);
    ~CSetIpThread() override;

    void setRequest(const QString& key, const QString& ip, const QString& mask, const QString& gateway,
                    const QString& userId);
    void stop() { m_stop.store(true); }
    // Idle polling interval (100 ms).
    void setPollMs(int ms) { m_pollMs.store(ms > 0 ? ms : 1); }
    // The SDK's reason for the last failure.
    QString error() const;

signals:
    // 0 success, 1 camera not found or force IP failed, 2 user ID not written.
    void signalSetIpEnd(int code);

protected:
    void run() override;

private:
    int handle(const QString& key, const QString& ip, const QString& mask, const QString& gateway,
               const QString& userId);

    QMutex m_mutex;
    QString m_key, m_ip, m_mask, m_gateway, m_userId;
    mutable QMutex m_errorLock;
    QString m_error;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_request{false};
    std::atomic<int> m_pollMs{100};
};

class CSetIPDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSetIPDlg(QWidget* parent = nullptr);
    ~CSetIPDlg() override;

    bool setDeviceInfo(const Corvan::Memory::TSharedPtr<Corvan::GenICam::CInternalGigEInterfaceInfo>& info,
                       const QString& key);
    virtual void postCustomEvent(int id, int64_t p1, int64_t p2);

    // Looking inside (tests).
    QLineEdit* field(const char* objectName) const;
    QLabel* warning(const char* objectName) const;
    bool hasWarning(const char* objectName) const;
    CSetIpThread* worker() const { return m_worker; }
    // Made when first needed.
    CWaitDialog* waitDialog() const;

    static QString codeText(int code);

public slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();
    void on_txtDevIP_textEdited(const QString& text);
    void on_txtDevSubnetMask_textEdited(const QString& text);
    void on_txtDevGateway_textEdited(const QString& text);
    void onSetIpEnd(int code);

    // "192.168.001.050" -> "192.168.1.50": each segment of digits without its leading zeros.
    static QString withoutLeadingZeros(const QString& address);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void message(const QString& text);
    bool hasOutOfRange(const QString& text) const;
    void setWarning(QLabel* label, bool on);

    QString m_key;
    tavrin::MadeOnUse<CWaitDialog> m_wait;
    CSetIpThread* m_worker = nullptr;
    CCommonTitleBar* m_titleBar = nullptr;
    bool m_placed = false;
};
