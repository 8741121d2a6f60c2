// Base of the settings pages built from page description files ("./Conf/*.ui"):
// reads the file, picks the layout for the connected camera's generation and
// model, creates the parameter groups and keeps them in step with the camera.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"
#include "UnitCentralWidget/Framework/PageDescription.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <vector>

class CGroupConfig;
class CGroupConfigWithGridLayout;
class CommunicationStatusDialog;
class QBoxLayout;
class QFrame;
class QVBoxLayout;

class CBaseSetting : public QWidget {
    Q_OBJECT
public:
    explicit CBaseSetting(QWidget* parent = nullptr);
    ~CBaseSetting() override;

    void initPage(const QString& path, QVBoxLayout* layout);
    bool readConfigFile(const QString& path);
    void connectGroupSignals();
    void disconnectGroupSignals();
    int groupCount() const { return static_cast<int>(m_groups.size()); }
    void stopLockTimer() { m_lockTimer.stop(); }

    // Inspection (pages and tests).
    CRvDevicePtr device() const { return m_device; }
    const QMap<QString, QStringList>& groupMap() const { return m_groupMap; }
    QStringList groupOrder() const { return m_groupOrder; }
    const std::vector<CGroupConfig*>& groups() const { return m_groups; }
    QTimer& lockTimer() { return m_lockTimer; }

    // The generation section name for a device version code ("V1.2", "V1.3", "V1.4"), or empty.
    static QString sectionForVersion(int versionCode);

public slots:
    virtual void setDevice(const CRvDevicePtr& device);
    virtual void retranslateUi();
    virtual void createGroups(QBoxLayout* layout);
    virtual bool parseFileContent(const QString& content);
    virtual void updateParamSlot(CRvMessagePtr message);
    virtual void onEventUpdataProperty(QString command);
    virtual void onExistLockParamUpdate();
    void onGroupConfigPageChanged(CGroupConfig* group, bool expanded);

signals:
    void updateParamSig(CRvMessagePtr message);
    void signPushButtonClicked(CRvDevicePtr device, QString command, bool confirm);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Clears groups, order, maps and connections of an earlier initPage.
    virtual void clearPage();
    // Parses the text for the device (its generation and model); appends the group order.
    bool parseDescription(const QString& content, const char* function, SPageDescription& out);
    // One log line: the page's description names more members than a page builds
    // (CGroupConfig::kMaxEntries, its groups included).
    void logEntriesLeftOut(const char* function) const;

    CRvDevicePtr m_device;
    QMap<QString, QStringList> m_groupMap;
    QStringList m_groupOrder;
    std::vector<CGroupConfig*> m_groups;
    QTimer m_lockTimer;
    QString m_filePath;
    QVBoxLayout* m_pageLayout = nullptr;
    bool m_stretchAfterGroups = true; // a stretching gap after the groups
};

class CBaseSettingWithGridLayout : public CBaseSetting {
    Q_OBJECT
public:
    CBaseSettingWithGridLayout(QWidget* parent, int channelKind);
    ~CBaseSettingWithGridLayout() override;

    void setStatusVisible(bool visible);
    // Whether the status view stands beside the groups (else under them).
    bool statusBeside() const;
    int channelKind() const { return m_channelKind; }
    // Width of the page from which the status view stands beside the groups.
    static constexpr int kStatusBesideWidth = 900;
    CommunicationStatusDialog* statusView() const { return m_statusView; }
    const std::vector<CGroupConfigWithGridLayout*>& gridGroups() const { return m_gridGroups; }
    const QMap<QString, QVector<SGridEntry>>& gridMap() const { return m_gridMap; }
    // Whether a message-channel event id belongs to a channel kind (1: 0, 1; 3: 2..8, 10..14).
    static bool eventBelongsTo(int channelKind, int eventId);

public slots:
    void retranslateUi() override;
    void createGroups(QBoxLayout* layout) override;
    bool parseFileContent(const QString& content) override;
    void updateParamSlot(CRvMessagePtr message) override;
    void onEventUpdataProperty(QString command) override;
    void onExistLockParamUpdate() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void clearPage() override;

private:
    void placeStatus();

    std::vector<CGroupConfigWithGridLayout*> m_gridGroups;
    QMap<QString, QVector<SGridEntry>> m_gridMap;
    int m_channelKind;
    CommunicationStatusDialog* m_statusView = nullptr;
    QFrame* m_statusFrame = nullptr;
    QWidget* m_gridHost = nullptr;
    QBoxLayout* m_hostLayout = nullptr;
    int m_statusWidth = 0; // the status view's own width, kept beside the groups
};
