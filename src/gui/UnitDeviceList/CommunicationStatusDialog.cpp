/*
 * Shows a fixed-width panel with a hint line and a tree whose single top row names the channel and
 * whose children are the connected peers. The peer list is the state behind the tree: adding or
 * removing a peer changes the list first, and the child rows are then made afresh from it. The
 * channel kind is set at construction and decides both the title and the prefix of each child.
 */
#include "UnitDeviceList/CommunicationStatusDialog.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

CommunicationStatusDialog::CommunicationStatusDialog(int channelKind, QWidget* parent)
    : QWidget(parent), m_kind(channelKind)
{
    setObjectName(QStringLiteral("CommunicationStatusDialog"));
    setFixedWidth(400);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frameStatusDialog"));
    outer->addWidget(m_frame);
    auto* layout = new QVBoxLayout(m_frame);
    m_hint = new QLabel(m_frame);
    m_hint->setObjectName(QStringLiteral("label_Hint"));
    m_hint->setFixedHeight(30);
    layout->addWidget(m_hint);
    m_tree = new QTreeWidget(m_frame);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_tree->setHeaderHidden(true);
    m_tree->header()->setDefaultSectionSize(200);
    m_tree->setUniformRowHeights(true);
    layout->addWidget(m_tree);
    // Has to exist before retranslateUi() below, which writes the title into it.
    m_top = new QTreeWidgetItem(m_tree);
    m_tree->expandAll();
    retranslateUi();
}

// These names are not translated. Another kind, such as 0 or 8, gives a null string.
QString CommunicationStatusDialog::channelName(int kind)
{
    switch (kind) {
    case 1:
    case 6:
    case 7: return QStringLiteral("TCP");
    case 2: return QStringLiteral("Serial");
    case 3: return QStringLiteral("PLC");
    case 4: return QStringLiteral("FTP");
    case 5: return QStringLiteral("NetBuilding");
    default: return QString();
    }
}

QString CommunicationStatusDialog::topTitle() const
{
    switch (m_kind) {
    case 1:
    case 6:
    case 7: return tr("TCP Communication connection equipments");
    case 2: return tr("Serial Communication connection equipments");
    case 3: return tr("PLC Communication connection equipments");
    case 4: return tr("FTP Communication connection equipments");
    case 5: return tr("NetBuilding Communication connection equipments");
    default: return QString();
    }
}

void CommunicationStatusDialog::retranslateUi()
{
    m_hint->setText(tr("Communication Status Display"));
    m_top->setText(0, topTitle());
}

void CommunicationStatusDialog::addConnection(const QString& peer)
{
    // Peers are kept and compared in the local 8-bit encoding. A peer already listed leaves the
    // tree untouched.
    const QByteArray text = peer.toLocal8Bit();
    if (m_peers.contains(text))
        return;
    m_peers.append(text);
    rebuild();
}

void CommunicationStatusDialog::removeConnection(const QString& peer)
{
    // removeAll() returns how many entries went; zero means the peer was unknown and the rows
    // still fit the list.
    if (m_peers.removeAll(peer.toLocal8Bit()) == 0)
        return;
    rebuild();
}

void CommunicationStatusDialog::rebuild()
{
    std::sort(m_peers.begin(), m_peers.end()); // byte order: "10.0.0.2" before "9.0.0.1"
    // takeChildren() only detaches the rows, so they have to be deleted here.
    qDeleteAll(m_top->takeChildren());
    // For kind 2 and peer "COM3" the row reads "Serial connect to COM3".
    const QString prefix = channelName(m_kind) + QStringLiteral(" connect to ");
    for (const QByteArray& peer : m_peers)
        new QTreeWidgetItem(m_top, QStringList(prefix + QString::fromLocal8Bit(peer)));
    m_tree->expandAll();
}
