#include "UnitClientHelp/HelpDlg.h"

#include "LogicProcessor/Core/AppSettings.h"
#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UIComponent/Dialogs/FormHelpers.h"

#include "Pellor.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QVariant>

namespace {
// The macro only marks the literal for the translation tools and leaves it untranslated;
// tr(kNotice) looks it up at run time. The context named here has to match the class whose tr() is
// called, or no translation is found.
const char* const kNotice = QT_TRANSLATE_NOOP("CHelpDlg", "Copyright (C) Tavrin developers. All rights reserved.");

} // namespace

// Holds plain pointers with no initial value, so none may be read before setupUi() has run. The
// widgets get the dialog as parent and are destroyed with it; deleting the Form frees just this
// struct.
struct CHelpDlg::Form {
    CCommonTitleBar* widgetTitleBar;
    QLabel* lbAboutLogo;
    QLabel* lbVersion;
    QLabel* lbCopyRight;
    QPushButton* btnOk;

    void setupUi(QDialog* d)
    {
        d->setObjectName(QStringLiteral("CHelpDlg"));
        d->resize(452, 362);
        d->setMinimumSize(452, 362);
        // The width may grow from 452 to 502, while equal minimum and maximum heights fix the
        // height at 362.
        d->setMaximumSize(502, 362);
        auto* v = new QVBoxLayout(d);
        v->setContentsMargins(0, 0, 0, 12);
        v->setSpacing(0);
        widgetTitleBar = new CCommonTitleBar(d);
        widgetTitleBar->setObjectName(QStringLiteral("widgetTitleBar"));
        widgetTitleBar->setMinimumSize(452, 36);
        widgetTitleBar->setMaximumHeight(36);
        v->addWidget(widgetTitleBar);
        v->addWidget(tavrin::makeHLine(d, "line"));
        v->addItem(new QSpacerItem(20, 57, QSizePolicy::Minimum, QSizePolicy::Fixed));
        lbAboutLogo = new QLabel(d);
        lbAboutLogo->setObjectName(QStringLiteral("lbAboutLogo"));
        lbAboutLogo->setAlignment(Qt::AlignCenter);
        v->addWidget(lbAboutLogo, 0, Qt::AlignHCenter);
        v->addItem(new QSpacerItem(20, 29, QSizePolicy::Minimum, QSizePolicy::Fixed));
        auto* block = new QVBoxLayout();
        block->setSpacing(6);
        lbVersion = new QLabel(d);
        lbVersion->setObjectName(QStringLiteral("lbVersion"));
        lbVersion->setMinimumSize(350, 24);
        lbVersion->setMaximumSize(500, 24);
        lbVersion->setScaledContents(true);
        lbVersion->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        block->addWidget(lbVersion, 0, Qt::AlignHCenter);
        lbCopyRight = new QLabel(d);
        lbCopyRight->setObjectName(QStringLiteral("lbCopyRight"));
        lbCopyRight->setMinimumSize(350, 19);
        lbCopyRight->setMaximumSize(500, 19);
        lbCopyRight->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        block->addWidget(lbCopyRight, 0, Qt::AlignHCenter);
        v->addLayout(block);
        // The one vertically expanding spacer takes up the spare height and so keeps the line and
        // the button at the bottom.
        v->addItem(new QSpacerItem(20, 55, QSizePolicy::Minimum, QSizePolicy::Expanding));
        v->addWidget(tavrin::makeHLine(d, "line_2", 452));
        auto* buttons = new QHBoxLayout();
        buttons->setContentsMargins(0, 12, 14, 0);
        buttons->addStretch(1);
        btnOk = new QPushButton(d);
        btnOk->setObjectName(QStringLiteral("btnOk"));
        btnOk->setFixedSize(80, 32);
        buttons->addWidget(btnOk);
        v->addLayout(buttons);
        retranslateUi(d);
        // Finds on_btnOk_clicked() through the object name "btnOk", so the names must be set
        // before this call.
        QMetaObject::connectSlotsByName(d);
    }
    void retranslateUi(QDialog* d)
    {
        d->setWindowTitle(QCoreApplication::translate("CHelpDlg", "About Demo"));
        btnOk->setText(QCoreApplication::translate("CHelpDlg", "OK"));
    }
};

CHelpDlg::CHelpDlg(QWidget* parent) : CCommonDlg(parent, false, false), ui(new Form)
{
    // Has to be set before init(), which copies it into the label.
    m_notice = tr(kNotice);
    ui->setupUi(this);
    init();
}

CHelpDlg::~CHelpDlg() { delete ui; }

// The compiler pads a one-digit day in __DATE__ with a second space, which simplified() folds:
// "Oct  3 2024" becomes "Oct 3 2024". The date is that of compiling this source, so a build that
// does not recompile it keeps the older date.
QString CHelpDlg::buildDate()
{
    return QString::fromLatin1(__DATE__).simplified();
}

QString CHelpDlg::versionLine()
{
    return tr("Version") + QLatin1Char(' ') + CAppSettings::instance().version() + QLatin1Char(' ') + buildDate();
}

void CHelpDlg::logVersion()
{
    // The temporary byte array lives until the end of the full expression, so its pointer is still
    // valid while the line is written.
    LOG_INFO("Tavrin Version : %s", versionLine().toLocal8Bit().constData());
}

void CHelpDlg::init()
{
    // Kept so that retranslateUi() can rebuild the version label without asking the settings
    // again.
    m_version = CAppSettings::instance().version();
    ui->lbVersion->setText(versionLine());
    ui->lbCopyRight->setText(m_notice);
    ui->btnOk->setProperty("highlight", 1);
    ui->widgetTitleBar->setTitle(tr("About"));
    ui->widgetTitleBar->setMinButtonVisible(false);
    ui->widgetTitleBar->setMaxButtonVisible(false);
    ui->widgetTitleBar->setCloseButtonVisible(true);
}

// Labels do not follow a language change by themselves, so the texts are translated and set anew.
// The notice starts from the untranslated literal, since a text already translated could not be
// looked up again.
void CHelpDlg::retranslateUi()
{
    ui->retranslateUi(this);
    ui->lbVersion->setText(tr("Version") + QStringLiteral("  ") + m_version + QStringLiteral("  ") + buildDate());
    m_notice = tr(kNotice);
    ui->lbCopyRight->setText(m_notice);
    ui->widgetTitleBar->setTitle(tr("About"));
}

QString CHelpDlg::versionText() const { return ui->lbVersion->text(); }

void CHelpDlg::on_btnOk_clicked() { close(); }
