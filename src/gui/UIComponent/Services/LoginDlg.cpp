/*
 * Locks the interface behind a password prompt. Showing the dialog sets controlLock in the
 * configuration and saves it, and the right password clears the flag, saves again and closes. The
 * saved flag therefore follows the dialog's state. The title bar buttons are hidden and Escape is
 * swallowed, so neither gives a way round the password.
 */
#include "UIComponent/Services/LoginDlg.h"

#include "LogicProcessor/Core/Preferences.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UIComponent/Dialogs/FormHelpers.h"

#include "Pellor.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {
QString trLoginDlg(const char* text) { return QCoreApplication::translate("CLoginDlg", text); }

} // namespace

// Holds plain pointers that setupUi() fills. The widgets are children of the dialog, which
// destroys them; deleting the Form frees just this struct.
struct CLoginDlg::Form {
    CCommonTitleBar* widgetTitleBar;
    QLabel* label;
    QLabel* label_2;
    QLabel* labelPassWord;
    QLineEdit* lineEdit_password;
    QPushButton* btnOk;

    void setupUi(QDialog* d)
    {
        d->setObjectName(QStringLiteral("CLoginDlg"));
        d->resize(474, 225);
        auto* outer = new QVBoxLayout(d);
        outer->setContentsMargins(0, 0, 0, 12);
        outer->setSpacing(0);
        widgetTitleBar = new CCommonTitleBar(d);
        widgetTitleBar->setObjectName(QStringLiteral("widgetTitleBar"));
        widgetTitleBar->setMinimumSize(452, 36);
        widgetTitleBar->setMaximumHeight(36);
        outer->addWidget(widgetTitleBar);
        auto* v = new QVBoxLayout();
        v->setContentsMargins(11, 0, 11, 0);
        v->setSpacing(0);
        outer->addLayout(v, 1);
        v->addWidget(tavrin::makeHLine(d, "line1", 452));
        v->addSpacing(16);
        label = new QLabel(d);
        label->setObjectName(QStringLiteral("label"));
        label->setAlignment(Qt::AlignCenter);
        v->addWidget(label);
        label_2 = new QLabel(d);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setAlignment(Qt::AlignCenter);
        v->addWidget(label_2);
        v->addSpacing(14);
        auto* row = new QHBoxLayout();
        row->setContentsMargins(40, 0, 40, 0);
        row->setSpacing(12);
        labelPassWord = new QLabel(d);
        labelPassWord->setObjectName(QStringLiteral("labelPassWord"));
        lineEdit_password = new QLineEdit(d);
        lineEdit_password->setObjectName(QStringLiteral("lineEdit_password"));
        lineEdit_password->setMinimumHeight(26);
        row->addWidget(labelPassWord);
        row->addWidget(lineEdit_password, 1);
        v->addLayout(row);
        v->addSpacing(16);
        v->addStretch(1);
        v->addWidget(tavrin::makeHLine(d, "line2", 452));
        auto* buttons = new QHBoxLayout();
        buttons->setContentsMargins(0, 12, 3, 0);
        buttons->addStretch(1);
        btnOk = new QPushButton(d);
        btnOk->setObjectName(QStringLiteral("btnOk"));
        btnOk->setFixedSize(80, 32);
        // Return in the password field presses this button.
        btnOk->setDefault(true);
        buttons->addWidget(btnOk);
        v->addLayout(buttons);
        retranslateUi(d);
        // Connects btnOk to on_btnOk_clicked() by object name. It has to run after the children
        // are created and named, and renaming either side breaks the link without a compile error.
        QMetaObject::connectSlotsByName(d);
    }

    void retranslateUi(QDialog* d)
    {
        d->setWindowTitle(trLoginDlg("Control Password Lock"));
        label->setText(trLoginDlg("The current window has been locked. "));
        label_2->setText(trLoginDlg("Enter the correct control password to unlock it"));
        labelPassWord->setText(trLoginDlg("Control Password"));
        btnOk->setText(trLoginDlg("Unlock"));
    }
};

CLoginDlg::CLoginDlg(QWidget* parent, CConfiguration* config)
    : CCommonDlg(parent, false, false), ui(new Form), m_config(config ? config : CConfiguration::instance())
{
    ui->setupUi(this);
    ui->btnOk->setProperty("highlight", true);
    ui->lineEdit_password->setEchoMode(QLineEdit::Password);
    ui->lineEdit_password->setProperty("dialog", 1);
    ui->widgetTitleBar->setTitle(tr("Control Password Lock"));
    ui->widgetTitleBar->setMinButtonVisible(false);
    ui->widgetTitleBar->setMaxButtonVisible(false);
    ui->widgetTitleBar->setCloseButtonVisible(false);
    // The dialog filters its own events, so eventFilter() sees a key before QDialog's key handling
    // does.
    installEventFilter(this);
}

CLoginDlg::~CLoginDlg() { delete ui; }

void CLoginDlg::retranslateUi()
{
    ui->retranslateUi(this);
    // The visible title belongs to the title bar widget, and the Form's retranslateUi() sets the
    // window title alone, so both need the new language.
    ui->widgetTitleBar->setTitle(tr("Control Password Lock"));
}

void CLoginDlg::showEvent(QShowEvent* event)
{
    m_config->controlLock = 1;
    // An empty password setting would leave nothing to compare with, so the default is put in
    // place first. The second test catches a default that is missing too; the dialog is still
    // shown then, with an error in the log.
    if (!m_config->hasControlPassword()) {
        m_config->resetControlPasswordToDefault();
        if (!m_config->hasControlPassword())
            LOG_ERROR("no default control password is configured: the interface lock cannot be opened");
    }
    // Saved after the possible reset, so the lock flag and a restored password are stored
    // together.
    m_config->saveUserConfig();
    CCommonDlg::showEvent(event);
}

void CLoginDlg::on_btnOk_clicked()
{
    const QString text = ui->lineEdit_password->text();
    if (m_config->checkControlPassword(text)) {
        // The flag is cleared and saved before closing, so the stored state is already unlocked
        // when the dialog goes away.
        m_config->controlLock = 0;
        m_config->saveUserConfig();
        ui->lineEdit_password->clear();
        close();
        return;
    }
    // The wrong entry is wiped before the message appears, and the next try starts from an empty
    // field. The lock flag stays set.
    ui->lineEdit_password->clear();
    showMessageBox(tr("Password is not right"), window(), tavrin::MsgOk, tavrin::MsgCritical);
}

bool CLoginDlg::eventFilter(QObject* watched, QEvent* event)
{
    // QDialog answers Escape with reject(), which would hide the dialog while controlLock is still
    // 1. Returning true ends the event here; other keys go on to the base class.
    if (watched == this && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return true;
    return CCommonDlg::eventFilter(watched, event);
}
