// Panel listing the peers connected to the camera over one communication channel.
#pragma once

#include <QByteArray>
#include <QList>
#include <QWidget>

class QFrame;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class CommunicationStatusDialog : public QWidget {
    Q_OBJECT
public:
    // Channel kinds: 1, 6, 7 TCP; 2 serial; 3 PLC; 4 FTP; 5 networking.
    CommunicationStatusDialog(int channelKind, QWidget* parent = nullptr);

    void addConnection(const QString& peer);
    void removeConnection(const QString& peer);
    void retranslateUi();

    int channelKind() const { return m_kind; }
    QTreeWidgetItem* topItem() const { return m_top; }
    // The channel's name as children show it ("TCP", "Serial", ...); empty for other kinds.
    static QString channelName(int kind);

private:
    void rebuild();
    QString topTitle() const;

    QFrame* m_frame = nullptr;
    QLabel* m_hint = nullptr;
    QTreeWidget* m_tree = nullptr;
    int m_kind;
    QList<QByteArray> m_peers;
    QTreeWidgetItem* m_top = nullptr;
};
