/*
 * Shows one of two pages, a single password field or the fields for a new password, and lets OK
 * act by the current mode. setDialogMode() picks page, title and tips and has to run before the
 * dialog is shown, because showEvent() uses the mode to place the focus after it has emptied and
 * masked the password fields. on_btnOK_clicked() then checks the input against the configuration
 * object, which also keeps the lock flag and the password. A refused input shows a message and
 * leaves the dialog open; an accepted one closes it.
 */
#include "UIComponent/Services/ConfigLockDlg.h"

#include "LogicProcessor/Core/Preferences.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UIComponent/Dialogs/FormHelpers.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {
// Uses the class name as context, so these texts share one translation context with the tr() calls
// of the dialog's methods.
QString trConfigLockDlg(const char* text) { return QCoreApplication::translate("CConfigLockDlg", text); }

// Set on each password field in showEvent(); the edits take no more characters than this.
constexpr int kMaxPasswordLength = 32;

} // namespace

// The object names given here are part of the logic. connectSlotsByName() finds btnOK and
// btnCancel by name, showEvent() picks its widgets by name, and onPasswordHideClicked() derives
// the name of an edit from that of its button. Renaming a widget means changing those places too.
struct CConfigLockDlg::Form {
    CCommonTitleBar* title;
    QStackedWidget* stackedWidget;
    QWidget* loginWidget;
    QLabel* label_closeTip;
    QLabel* label_2;
    QLineEdit* lineEdit_password;
    QToolButton* btn_password;
    QLabel* label_unlockTip;
    QWidget* passwordWidget;
    QLabel* label_oldPass;
    QLineEdit* lineEdit_pass_old;
    QToolButton* btn_pass_old;
    QLabel* label_newPass;
    QLineEdit* lineEdit_pass_new;
    QToolButton* btn_pass_new;
    QLabel* label_conNewPass;
    QLineEdit* lineEdit_pass_conNew;
    QToolButton* btn_pass_conNew;
    QLabel* label_7;
    QToolButton* btnOK;
    QToolButton* btnCancel;

    template <typename T>
    static T* make(QWidget* parent, const char* name) { return tavrin::makeNamed<T>(parent, name); }
    // Button that shows or masks one password. Being checkable, it holds the state itself, and
    // without focus a click on it leaves the cursor in the edit.
    static QToolButton* eye(QWidget* parent, const char* name)
    {
        auto* b = make<QToolButton>(parent, name);
        b->setCheckable(true);
        b->setFixedSize(26, 26);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    }
    static QLineEdit* edit(QWidget* parent, const char* name)
    {
        auto* e = make<QLineEdit>(parent, name);
        e->setMinimumHeight(26);
        e->setProperty("dialog", 1);
        return e;
    }

    void setupUi(QDialog* d)
    {
        d->setObjectName(QStringLiteral("CConfigLockDlg"));
        d->resize(404, 357);
        auto* v = new QVBoxLayout(d);
        v->setContentsMargins(0, 0, 0, 14);
        v->setSpacing(0);
        title = make<CCommonTitleBar>(d, "title");
        title->setFixedHeight(30);
        v->addWidget(title);

        // The order in which the pages are added gives their index: loginWidget is 0 and
        // passwordWidget is 1, the numbers setDialogMode() passes to setCurrentIndex().
        stackedWidget = make<QStackedWidget>(d, "stackedWidget");
        loginWidget = make<QWidget>(stackedWidget, "loginWidget");
        auto* lv = new QVBoxLayout(loginWidget);
        lv->setContentsMargins(24, 24, 24, 12);
        lv->setSpacing(16);
        label_closeTip = make<QLabel>(loginWidget, "label_closeTip");
        label_closeTip->setWordWrap(true);
        lv->addWidget(label_closeTip);
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        label_2 = make<QLabel>(loginWidget, "label_2");
        lineEdit_password = edit(loginWidget, "lineEdit_password");
        btn_password = eye(loginWidget, "btn_password");
        row->addWidget(label_2);
        row->addWidget(lineEdit_password, 1);
        row->addWidget(btn_password);
        lv->addLayout(row);
        label_unlockTip = make<QLabel>(loginWidget, "label_unlockTip");
        label_unlockTip->setWordWrap(true);
        lv->addWidget(label_unlockTip);
        lv->addStretch(1);
        stackedWidget->addWidget(loginWidget);

        passwordWidget = make<QWidget>(stackedWidget, "passwordWidget");
        auto* pv = new QVBoxLayout(passwordWidget);
        pv->setContentsMargins(24, 18, 24, 6);
        pv->setSpacing(10);
        auto* grid = new QGridLayout();
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(10);
        label_oldPass = make<QLabel>(passwordWidget, "label_oldPass");
        lineEdit_pass_old = edit(passwordWidget, "lineEdit_pass_old");
        btn_pass_old = eye(passwordWidget, "btn_pass_old");
        label_newPass = make<QLabel>(passwordWidget, "label_newPass");
        lineEdit_pass_new = edit(passwordWidget, "lineEdit_pass_new");
        btn_pass_new = eye(passwordWidget, "btn_pass_new");
        label_conNewPass = make<QLabel>(passwordWidget, "label_conNewPass");
        lineEdit_pass_conNew = edit(passwordWidget, "lineEdit_pass_conNew");
        btn_pass_conNew = eye(passwordWidget, "btn_pass_conNew");
        // One row per password: label, edit, button. The inner loop below counts on exactly three
        // entries in each row.
        const QList<QList<QWidget*>> rows = {{label_oldPass, lineEdit_pass_old, btn_pass_old},
                                             {label_newPass, lineEdit_pass_new, btn_pass_new},
                                             {label_conNewPass, lineEdit_pass_conNew, btn_pass_conNew}};
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 3; ++c)
                grid->addWidget(rows[r][c], r, c);
        grid->setColumnStretch(1, 1);
        pv->addLayout(grid);
        label_7 = make<QLabel>(passwordWidget, "label_7");
        pv->addWidget(label_7);
        pv->addStretch(1);
        stackedWidget->addWidget(passwordWidget);
        stackedWidget->setCurrentIndex(0);
        v->addWidget(stackedWidget, 1);

        auto* buttons = new QHBoxLayout();
        buttons->setContentsMargins(0, 0, 24, 0);
        buttons->setSpacing(12);
        buttons->addStretch(1);
        btnOK = make<QToolButton>(d, "btnOK");
        btnCancel = make<QToolButton>(d, "btnCancel");
        btnOK->setFixedSize(60, 30);
        btnCancel->setFixedSize(60, 30);
        buttons->addWidget(btnOK);
        buttons->addWidget(btnCancel);
        v->addLayout(buttons);

        // Each call puts the second widget right after the first, so the calls must form one chain
        // in this order. The hidden page's widgets and the buttons without focus are passed over
        // when Tab is pressed.
        QWidget::setTabOrder(lineEdit_pass_old, lineEdit_pass_new);
        QWidget::setTabOrder(lineEdit_pass_new, lineEdit_pass_conNew);
        QWidget::setTabOrder(lineEdit_pass_conNew, btnOK);
        QWidget::setTabOrder(btnOK, btnCancel);
        QWidget::setTabOrder(btnCancel, lineEdit_password);
        QWidget::setTabOrder(lineEdit_password, btn_password);
        QWidget::setTabOrder(btn_password, btn_pass_old);
        QWidget::setTabOrder(btn_pass_old, btn_pass_new);
        QWidget::setTabOrder(btn_pass_new, btn_pass_conNew);
        retranslateUi(d);
        // Has to come after all widgets are created and named, since it connects
        // on_btnOK_clicked() and on_btnCancel_clicked() to the children that exist at this moment.
        QMetaObject::connectSlotsByName(d);
    }

    void retranslateUi(QDialog* d)
    {
        d->setWindowTitle(trConfigLockDlg("Config Lock"));
        label_closeTip->setText(trConfigLockDlg("Please enter the correct password to shut down the device and configure the lock."));
        label_2->setText(trConfigLockDlg("PassWord"));
        label_unlockTip->setText(trConfigLockDlg("The current device configuration has been locked out. Enter the correct "
                                     "password to unlock it."));
        label_oldPass->setText(trConfigLockDlg("Old password"));
        label_newPass->setText(trConfigLockDlg("New password"));
        label_conNewPass->setText(trConfigLockDlg("Confirm new password"));
        // The refusal texts in on_btnOK_clicked() speak of the third rule by its number in this
        // list, so keep the numbering in step with them. isLongEnough() checks the first rule,
        // hasThreeClasses() the third, and the second is checked when a password is modified.
        label_7->setText(trConfigLockDlg("  (1) Password length not less than 8 digits\n"
                             "  (2) Do not use the last two historical passwords\n"
                             "  (3) It must include three of the following four types:\n"
                             "      English uppercase letters (from A to Z)\n"
                             "      English lowercase letters (from a to z)\n"
                             "      10 basic numbers (from 0 to 9)\n"
                             "      Special symbols (#, $, %, &, *, _, @, &)"));
        btnOK->setText(trConfigLockDlg("OK"));
        btnCancel->setText(trConfigLockDlg("Cancel"));
    }
};

CConfigLockDlg::CConfigLockDlg(QWidget* parent, CConfiguration* config)
    : QDialog(parent), ui(new Form), m_config(config ? config : CConfiguration::instance())
{
    ui->setupUi(this);
    // The frame is dropped because the form brings its own title bar. Its three buttons are
    // switched off below, so the user leaves through OK or Cancel, or the keys that event() maps
    // to them.
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);
    ui->title->setMinButtonVisible(false);
    ui->title->setMaxButtonVisible(false);
    ui->title->setCloseButtonVisible(false);
    ui->btnOK->setProperty("highlight", true);
    ui->btnCancel->setProperty("highlight", false);
}

CConfigLockDlg::~CConfigLockDlg() { delete ui; }

// Reads the text back from the label inside the title bar, found by its object name. The result is
// empty when there is no such label.
QString CConfigLockDlg::titleText() const
{
    const auto* label = ui->title->findChild<QLabel*>(QStringLiteral("lbTitle"));
    return label ? label->text() : QString();
}

// Stores the mode for showEvent() and on_btnOK_clicked() and adapts the form to it. The two login
// modes share page 0 and differ in title and tip, so each shows its own tip and hides the other.
void CConfigLockDlg::setDialogMode(int mode)
{
    m_mode = mode;
    switch (mode) {
    case CloseLock:
        ui->title->setTitleCentered(tr("Close Config Lock"));
        ui->stackedWidget->setCurrentIndex(0);
        ui->label_closeTip->show();
        ui->label_unlockTip->hide();
        break;
    case Unlock:
        ui->title->setTitleCentered(tr("Config Lock Password"));
        ui->stackedWidget->setCurrentIndex(0);
        ui->label_unlockTip->show();
        ui->label_closeTip->hide();
        break;
    case SetPassword:
        ui->title->setTitleCentered(tr("Set Password"));
        ui->stackedWidget->setCurrentIndex(1);
        // There is no old password to ask for yet. No mode shows this row again; ModifyPassword
        // relies on it still being visible from setupUi().
        ui->label_oldPass->hide();
        ui->lineEdit_pass_old->hide();
        ui->btn_pass_old->hide();
        break;
    case ModifyPassword:
        ui->title->setTitleCentered(tr("Modify Lock Password"));
        ui->stackedWidget->setCurrentIndex(1);
        break;
    default: break;
    }
}

// Resets the fields at every show, so nothing typed earlier and no unmasked state carries over.
// Text put into a password field before the show is lost here.
void CConfigLockDlg::showEvent(QShowEvent* event)
{
    for (QToolButton* b : findChildren<QToolButton*>()) {
        // Matches the four buttons from btn_password to btn_pass_conNew, and leaves out btnOK,
        // btnCancel and any title bar buttons not named that way.
        if (!b->objectName().contains(QLatin1String("btn_pass")))
            continue;
        // setChecked() does not emit clicked(), so onPasswordHideClicked() does not run; the
        // property here and the echo mode below are therefore reset by hand.
        b->setChecked(false);
        b->setProperty("Show", false);
        // A changed dynamic property affects style sheet rules only once the widget is polished
        // again.
        tavrin::repolish(b);
        // This runs at every show; UniqueConnection keeps it at one connection per button.
        connect(b, &QToolButton::clicked, this, &CConfigLockDlg::onPasswordHideClicked, Qt::UniqueConnection);
    }
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (!e->objectName().contains(QLatin1String("lineEdit_pass")))
            continue;
        e->setEchoMode(QLineEdit::Password);
        e->clear();
        e->setMaxLength(kMaxPasswordLength);
    }
    // Focus goes to the first field the user has to fill in the current mode.
    switch (m_mode) {
    case CloseLock:
    case Unlock: ui->lineEdit_password->setFocus(Qt::OtherFocusReason); break;
    case SetPassword: ui->lineEdit_pass_new->setFocus(Qt::OtherFocusReason); break;
    case ModifyPassword: ui->lineEdit_pass_old->setFocus(Qt::OtherFocusReason); break;
    default: break;
    }
    QDialog::showEvent(event);
}

// Serves all the show buttons and tells them apart by sender(), so it does nothing when called
// directly instead of through a signal.
void CConfigLockDlg::onPasswordHideClicked()
{
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!button)
        return;
    // Cuts the four characters of "btn_" and puts the edit's prefix in front: btn_pass_old becomes
    // pass_old and then lineEdit_pass_old.
    const QString editName = QStringLiteral("lineEdit_") + button->objectName().mid(4);
    auto* edit = findChild<QLineEdit*>(editName);
    if (!edit)
        return;
    // A checkable button toggles before it emits clicked(), so this is already the new state.
    const bool show = button->isChecked();
    edit->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    button->setProperty("Show", show);
    tavrin::repolish(button);
}

// Maps Enter and Escape to the two buttons. They are QToolButtons, which QDialog cannot use as
// default button, so Enter would not reach OK by itself. Going through click() runs the same slots
// as the mouse and respects a disabled button.
bool CConfigLockDlg::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui->btnOK->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            ui->btnCancel->click();
            return true;
        }
    }
    // Other events go on to the virtual handlers, showEvent() among them.
    return QWidget::event(event);
}

// Counts QString's UTF-16 units: 7 is too short, 8 passes.
bool CConfigLockDlg::isLongEnough(const QString& password) { return password.size() >= 8; }

// Counts how many of the four classes occur at least once, however often. "Abcdefg1" has upper
// case, lower case and a digit and passes; "abcdefg1" has two classes and fails. Characters
// outside the four classes are not refused, they just add nothing to the count.
bool CConfigLockDlg::hasThreeClasses(const QString& password)
{
    // Static, so the expressions are built on the first call and reused. The symbols must match
    // those listed in the form's rule text.
    static const QRegularExpression classes[] = {QRegularExpression(QStringLiteral("[A-Z]")),
                                                 QRegularExpression(QStringLiteral("[a-z]")),
                                                 QRegularExpression(QStringLiteral("[0-9]")),
                                                 QRegularExpression(QStringLiteral("[#$%&*_@]"))};
    int found = 0;
    for (const QRegularExpression& re : classes)
        found += password.contains(re) ? 1 : 0;
    return found >= 3;
}

// Shows the reason and leaves the dialog open. It returns void so that the slot can write "return
// refuse(...)" and stop at the first failed check.
void CConfigLockDlg::refuse(const QString& message)
{
    showMessageBox(message, window(), tavrin::MsgOk, tavrin::MsgCritical);
}

// The password is set first so that the save which follows includes it.
void CConfigLockDlg::storeNewPassword(const QString& password)
{
    m_config->setUserPassword(password);
    m_config->saveLoginInfo();
}

// Each mode runs its checks in order, reports the first that fails, and calls accept() only after
// the last one has passed.
void CConfigLockDlg::on_btnOK_clicked()
{
    switch (m_mode) {
    case CloseLock: {
        const QString text = ui->lineEdit_password->text();
        if (text.isEmpty())
            return refuse(tr("Please enter password."));
        if (!m_config->checkUserPassword(text))
            return refuse(tr("The password is incorrect."));
        // The flag is cleared only after the password was confirmed, and is saved before the
        // dialog closes. Unlock below leaves the flag as it is.
        m_config->configLock = false;
        m_config->saveLoginInfo();
        accept();
        return;
    }
    case Unlock: {
        // Taken before the check because checkUserPassword() can rewrite the stored value.
        // Comparing afterwards means an ordinary unlock saves nothing.
        const QString before = m_config->storedUserPassword();
        if (!m_config->checkUserPassword(ui->lineEdit_password->text()))
            return refuse(tr("The password is incorrect."));
        if (m_config->storedUserPassword() != before)
            m_config->saveLoginInfo(); // an older digest was rewritten
        accept();
        return;
    }
    case SetPassword: {
        const QString pass = ui->lineEdit_pass_new->text();
        const QString confirm = ui->lineEdit_pass_conNew->text();
        // Order of the checks: both fields filled, equal, long enough, three classes. "abc" typed
        // twice is thus reported as too short, not as breaking the third rule.
        if (pass.isEmpty() || confirm.isEmpty())
            return refuse(tr("Please enter new password."));
        if (pass != confirm)
            return refuse(tr("The new passwords entered twice do not match.."));
        if (!isLongEnough(pass))
            return refuse(tr("The new password length not less than 8 digits."));
        if (!hasThreeClasses(pass)) {
            // The text is cleared for this failure alone; after the refusals above it stays in the
            // fields to be corrected.
            ui->lineEdit_pass_new->clear();
            ui->lineEdit_pass_conNew->clear();
            return refuse(tr("The password does not meet the third rule.Please re-enter it."));
        }
        storeNewPassword(pass);
        // Emptied so that the closed dialog does not go on holding the password in its edits.
        ui->lineEdit_pass_new->clear();
        ui->lineEdit_pass_conNew->clear();
        accept();
        return;
    }
    case ModifyPassword: {
        const QString old = ui->lineEdit_pass_old->text();
        const QString pass = ui->lineEdit_pass_new->text();
        const QString confirm = ui->lineEdit_pass_conNew->text();
        if (old.isEmpty())
            return refuse(tr("Please enter your old password."));
        if (pass.isEmpty() || confirm.isEmpty())
            return refuse(tr("Please enter your new password."));
        // The old password is confirmed before the new one is judged, so a wrong old password is
        // reported first, whatever the new fields contain.
        if (!m_config->checkUserPassword(old))
            return refuse(tr("The old password is incorrect."));
        if (pass != confirm)
            return refuse(tr("The new passwords entered twice do not match.."));
        // Tested before length and classes: a recent password that is also too short is reported
        // as reused.
        if (m_config->isRecentUserPassword(pass))
            return refuse(tr("The new password can't be the same as the last two passwords."));
        if (!isLongEnough(pass))
            return refuse(tr("The new password length not less than 8 digits."));
        if (!hasThreeClasses(pass)) {
            ui->lineEdit_pass_new->clear();
            ui->lineEdit_pass_conNew->clear();
            return refuse(tr("The new password does not meet the third rule.Please re-enter it."));
        }
        storeNewPassword(pass);
        ui->lineEdit_pass_old->clear();
        ui->lineEdit_pass_new->clear();
        ui->lineEdit_pass_conNew->clear();
        accept();
        return;
    }
    default: accept(); return;
    }
}

// Closes without touching the configuration.
void CConfigLockDlg::on_btnCancel_clicked() { reject(); }
