#include "UnitMainWindow/MainWindow.h"

#include "UIComponent/CommonTitleBar.h"
#include "UIComponent/RvLineEditSearch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent) : QFrame(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QCoreApplication::applicationName());
    setMinimumSize(960, 600);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_titleBar = new CommonTitleBar(this);
    m_titleBar->setObjectName(QStringLiteral("mainTitleBar"));
    m_titleBar->setFixedHeight(40);
    m_titleBar->setMaximizeEnabled(true);
    m_titleBar->setTitle(QCoreApplication::applicationName());
    setWindowTitle(QCoreApplication::applicationName());
    layout->addWidget(m_titleBar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("mainSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);

    auto* devicePanel = new QFrame(splitter);
    devicePanel->setObjectName(QStringLiteral("devicePanel"));
    auto* deviceLayout = new QVBoxLayout(devicePanel);
    deviceLayout->setContentsMargins(10, 10, 10, 10);
    deviceLayout->setSpacing(8);
    auto* deviceHeader = new QLabel(tr("Devices"), devicePanel);
    deviceHeader->setObjectName(QStringLiteral("panelHeader"));
    deviceLayout->addWidget(deviceHeader);
    auto* filter = new CRvLineEditSearch(devicePanel);
    filter->setObjectName(QStringLiteral("deviceFilter"));
    filter->setPlaceholderText(tr("Search devices"));
    deviceLayout->addWidget(filter);
    auto* deviceTree = new QTreeWidget(devicePanel);
    deviceTree->setObjectName(QStringLiteral("deviceTree"));
    deviceTree->setHeaderHidden(true);
    deviceTree->setRootIsDecorated(true);
    for (const QString& group : {tr("GigE Interface"), tr("USB Interface")}) {
        auto* item = new QTreeWidgetItem(deviceTree, {group});
        item->setFlags(Qt::ItemIsEnabled);
    }
    deviceTree->expandAll();
    deviceLayout->addWidget(deviceTree, 1);

    auto* videoArea = new QFrame(splitter);
    videoArea->setObjectName(QStringLiteral("videoArea"));
    auto* videoLayout = new QVBoxLayout(videoArea);
    videoLayout->setContentsMargins(12, 12, 12, 12);
    auto* videoPane = new QFrame(videoArea);
    videoPane->setObjectName(QStringLiteral("videoPane"));
    auto* paneLayout = new QVBoxLayout(videoPane);
    auto* noVideo = new QLabel(tr("No camera connected"), videoPane);
    noVideo->setObjectName(QStringLiteral("videoPlaceholder"));
    noVideo->setAlignment(Qt::AlignCenter);
    paneLayout->addWidget(noVideo);
    videoLayout->addWidget(videoPane, 1);

    splitter->addWidget(devicePanel);
    splitter->addWidget(videoArea);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 920});
    layout->addWidget(splitter, 1);

    auto* statusBar = new QFrame(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setFixedHeight(26);
    auto* statusLayout = new QHBoxLayout(statusBar);
    statusLayout->setContentsMargins(10, 0, 10, 0);
    m_statusText = new QLabel(tr("Ready"), statusBar);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    statusLayout->addWidget(m_statusText);
    statusLayout->addStretch(1);
    layout->addWidget(statusBar);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QSize size(qMin(1280, available.width()), qMin(800, available.height()));
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available));
    } else {
        resize(1280, 800);
    }
}

MainWindow::~MainWindow() = default;
