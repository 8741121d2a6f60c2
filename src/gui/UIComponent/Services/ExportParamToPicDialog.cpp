/*
 * Lets the user pick a code type and a folder, then has the adapter export the camera's
 * configuration as a picture. Type and folder are loaded from the configuration object when the
 * dialog is built or the configuration is restored, and are written back on OK, Cancel and Close
 * alike. OK checks the device, the user set and the folder in turn, runs the export behind a
 * loading window and shows the message that onExportResult() has stored. setDevice() must have
 * supplied a device by then, or OK reports a disconnected one.
 */
#include "UIComponent/Services/ExportParamToPicDialog.h"

#include "LogicProcessor/Core/Preferences.h"
#include "LogicProcessor/Core/SaveNotice.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Dialogs/FormHelpers.h"
#include "UIComponent/Modal/LoadingWidget.h"
#include "UIComponent/Modal/ModalSeam.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {
QString trExportParamToPicDialog(const char* text) { return QCoreApplication::translate("ExportParamToPicDialog", text); }
} // namespace

// The object names matter: connectSlotsByName() uses them to tie the buttons to the
// on_..._clicked() slots.
struct ExportParamToPicDialog::Form {
    QLabel* label;
    QPushButton* btn_Close;
    QFrame* line;
    QLabel* label_2;
    QRadioButton* radio_DMcode;
    QRadioButton* radio_QRcode;
    QRadioButton* radio_Barcode;
    QLabel* label_3;
    QLineEdit* lineEdit;
    QPushButton* btnLocation;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    template <typename T>
    static T* make(QWidget* parent, const char* name) { return tavrin::makeNamed<T>(parent, name); }

    void setupUi(QDialog* d)
    {
        d->setObjectName(QStringLiteral("ExportParamToPicDialog"));
        d->resize(713, 393);
        auto* v = new QVBoxLayout(d);
        v->setContentsMargins(0, 0, 0, 14);
        v->setSpacing(0);

        auto* top = new QHBoxLayout();
        top->setContentsMargins(14, 0, 6, 0);
        label = make<QLabel>(d, "label");
        label->setMinimumHeight(36);
        btn_Close = make<QPushButton>(d, "btn_Close");
        btn_Close->setFixedSize(24, 24);
        // Push buttons in a QDialog are auto-default unless told otherwise. Turning this off here,
        // on btnLocation and on btnCancel leaves btnOk as the button Enter triggers.
        btn_Close->setAutoDefault(false);
        btn_Close->setFocusPolicy(Qt::NoFocus);
        top->addWidget(label);
        top->addStretch(1);
        top->addWidget(btn_Close);
        v->addLayout(top);
        line = tavrin::makeHLine(d, "line");
        v->addWidget(line);
        v->addStretch(1);

        auto* typeRow = new QHBoxLayout();
        typeRow->setContentsMargins(40, 0, 40, 0);
        typeRow->setSpacing(24);
        label_2 = make<QLabel>(d, "label_2");
        label_2->setFixedWidth(120);
        // The three radio buttons share one parent and so exclude each other: checking one in
        // loadSettings() unchecks the rest.
        radio_DMcode = make<QRadioButton>(d, "radio_DMcode");
        radio_QRcode = make<QRadioButton>(d, "radio_QRcode");
        radio_Barcode = make<QRadioButton>(d, "radio_Barcode");
        typeRow->addWidget(label_2);
        typeRow->addWidget(radio_DMcode);
        typeRow->addWidget(radio_QRcode);
        typeRow->addWidget(radio_Barcode);
        typeRow->addStretch(1);
        v->addLayout(typeRow);
        v->addSpacing(30);

        auto* pathRow = new QHBoxLayout();
        pathRow->setContentsMargins(40, 0, 40, 0);
        pathRow->setSpacing(6);
        label_3 = make<QLabel>(d, "label_3");
        label_3->setFixedWidth(120);
        lineEdit = make<QLineEdit>(d, "lineEdit");
        lineEdit->setFixedHeight(26);
        btnLocation = make<QPushButton>(d, "btnLocation");
        btnLocation->setFixedSize(26, 26);
        btnLocation->setAutoDefault(false);
        pathRow->addWidget(label_3);
        pathRow->addSpacing(18);
        pathRow->addWidget(lineEdit, 1);
        pathRow->addWidget(btnLocation);
        v->addLayout(pathRow);
        v->addStretch(1);

        auto* line2 = tavrin::makeHLine(d, "line_2");
        v->addWidget(line2);
        auto* buttons = new QHBoxLayout();
        buttons->setContentsMargins(0, 14, 14, 0);
        buttons->addStretch(1);
        btnOk = make<QPushButton>(d, "btnOk");
        btnOk->setFixedSize(80, 32);
        btnCancel = make<QPushButton>(d, "btnCancel");
        btnCancel->setFixedWidth(80);
        btnCancel->setMinimumHeight(30);
        btnCancel->setMaximumHeight(32);
        btnCancel->setAutoDefault(false);
        buttons->addWidget(btnOk);
        buttons->addWidget(btnCancel);
        v->addLayout(buttons);
        retranslateUi(d);
        QMetaObject::connectSlotsByName(d);
    }

    // Sets texts only, so it can be called again after a language change without losing the chosen
    // type or path.
    void retranslateUi(QDialog* d)
    {
        d->setWindowTitle(trExportParamToPicDialog("Export Config To Picture"));
        label->setText(trExportParamToPicDialog("Export Config To Picture"));
        label_2->setText(trExportParamToPicDialog("Export Code Type"));
        radio_DMcode->setText(trExportParamToPicDialog("DM code"));
        radio_QRcode->setText(trExportParamToPicDialog("QR code"));
        radio_Barcode->setText(trExportParamToPicDialog("Bar code"));
        label_3->setText(trExportParamToPicDialog("Save Path"));
        btnOk->setText(trExportParamToPicDialog("OK"));
        btnCancel->setText(trExportParamToPicDialog("Cancel"));
    }
};

ExportParamToPicDialog::ExportParamToPicDialog(QWidget* parent, CConfiguration* config)
    : QDialog(parent), ui(new Form), m_config(config ? config : CConfiguration::instance())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->btnOk->setProperty("highlight", true);
    ui->btnCancel->setProperty("highlight", false);
    m_adapter = new CExportParamToPicAdapter(this, m_config);
    loadSettings();
    // The dialog's signal is passed on through the configuration object, so listeners need to know
    // only that object. In the other direction, a restored configuration refreshes the fields.
    connect(this, &ExportParamToPicDialog::signalSaveConfigChanged, m_config,
            &CConfiguration::signalSaveConfigChanged);
    connect(m_config, &CConfiguration::signalRestoreCfg, this, &ExportParamToPicDialog::onRestoreCfg);
}

ExportParamToPicDialog::~ExportParamToPicDialog()
{
    // Deleted while the dialog and its members still exist, since the adapter was given a pointer
    // to this dialog.
    delete m_adapter;
    delete ui;
}

// The adapter gets a raw pointer, and m_device is what keeps the device alive for it. The adapter
// is switched first, so it does not point to the old device once m_device lets go of it.
void ExportParamToPicDialog::setDevice(const CRvDevicePtr& device)
{
    m_adapter->setDevice(device.get());
    m_device = device;
}

void ExportParamToPicDialog::retranslateUi() { ui->retranslateUi(this); }

void ExportParamToPicDialog::loadSettings()
{
    ui->lineEdit->setText(m_config->exportPictureSavePath);
    // The numbers mirror saveSettings(): 0 DM, 1 QR, 2 bar code. Any other stored value, say 7,
    // shows as bar code and is saved back as 2.
    switch (m_config->exportPictureType) {
    case 0: ui->radio_DMcode->setChecked(true); break;
    case 1: ui->radio_QRcode->setChecked(true); break;
    default: ui->radio_Barcode->setChecked(true); break;
    }
}

// Takes the path as typed, without checking it. The signal goes out after both values are set, so
// listeners read the new ones.
void ExportParamToPicDialog::saveSettings()
{
    m_config->exportPictureSavePath = ui->lineEdit->text();
    m_config->exportPictureType = ui->radio_DMcode->isChecked() ? 0 : ui->radio_QRcode->isChecked() ? 1 : 2;
    emit signalSaveConfigChanged();
    // Has to stay in scope until saveUserConfig() returns; the failure is reported by the message
    // box here.
    tavrin::CallerTellsSaveFailure tells;
    if (!m_config->saveUserConfig())
        showMessageBox(tr("Save Config failed."), this, tavrin::MsgOk, tavrin::MsgCritical);
}

void ExportParamToPicDialog::onRestoreCfg() { loadSettings(); }

// Only keeps the outcome. on_btnOk_clicked() shows the message once the task has ended, so no box
// opens while the loading window is up.
void ExportParamToPicDialog::onExportResult(int code, QString message)
{
    m_resultCode = code;
    m_resultMessage = message;
}

void ExportParamToPicDialog::on_btn_Close_clicked()
{
    saveSettings();
    close();
}

// Cancel gives up the export, not the edits: path and type are saved here too.
void ExportParamToPicDialog::on_btnCancel_clicked()
{
    saveSettings();
    close();
}

void ExportParamToPicDialog::on_btnLocation_clicked()
{
    const QString folder = tavrin::getExistingDirectory(this, tr("Path selection"), ui->lineEdit->text());
    // An empty result means no folder was chosen, and the present path stays.
    if (!folder.isEmpty())
        ui->lineEdit->setText(folder + QLatin1Char('/'));
}

void ExportParamToPicDialog::on_btnOk_clicked()
{
    const QString disconnected = tr("This operation cannot be performed because the device is disconnected.");
    // An unreadable selector means the camera stopped answering.
    uint64_t userSet = 0;
    if (!m_device || !m_device->getParamEnumValue("UserSetSelector", userSet)) {
        showMessageBox(disconnected, this, tavrin::MsgOk, tavrin::MsgCritical);
        return;
    }
    // Set 0 is the default configuration, which is not exported; the user is asked to switch to
    // another one.
    if (userSet == 0) {
        showMessageBox(tr("The current camera is the default configuration, cannot export the configuration "
                          "picture, please switch the camera configuration!"),
                       this, tavrin::MsgOk, tavrin::MsgWarning);
        return;
    }
    // Cleared so that a message from an earlier export cannot appear as the result of this one.
    m_resultCode = 0;
    m_resultMessage.clear();
    // Comes before the folder checks, so the choices are kept even when the path is refused below.
    saveSettings();

    const QString folder = ui->lineEdit->text();
    if (folder.isEmpty()) {
        showMessageBox(tr("The path to save the image cannot be empty."), this, tavrin::MsgOk, tavrin::MsgWarning);
        return;
    }
    // The program's own default folder is made on first use; a folder the user typed must exist.
    const bool isDefault = !m_config->exportPictureDefaultPath.isEmpty() &&
                           QDir::cleanPath(folder) == QDir::cleanPath(m_config->exportPictureDefaultPath);
    // mkpath() is reached only for a missing default folder and creates missing parents as well.
    // If it fails, the user gets the same message as for a typed folder that does not exist.
    if (!QDir(folder).exists() && !(isDefault && QDir().mkpath(folder))) {
        showMessageBox(tr("The path to save the image does not exist."), this, tavrin::MsgOk, tavrin::MsgCritical);
        return;
    }
    m_adapter->setSavePath(folder);
    // Tested again because a message box in saveSettings() may have kept the dialog waiting while
    // the connection dropped.
    if (!m_device || !m_device->isConnected()) {
        showMessageBox(disconnected, this, tavrin::MsgOk, tavrin::MsgCritical);
        return;
    }

    bool exported = false;
    CExportParamToPicAdapter* adapter = m_adapter;
    // The task writes to the local variable "exported" by reference, so runTask() must not return
    // before the task has finished. The value is read right after it.
    LoadingWidget::runTask(this, tr("Export Config Picture"), tr("Exporting, please wait..."),
                           [&exported, adapter] { exported = adapter->exportToPicture(); });
    const QString text = tavrin::escapeMessageText(m_resultMessage);
    // The adapter's return value decides between success and failure, not m_resultCode. Only
    // success closes the dialog; after a failure the user can change the settings and try again.
    if (exported) {
        showMessageBox(text, this, tavrin::MsgOk, tavrin::MsgInformation);
        close();
    } else {
        showMessageBox(text, this, tavrin::MsgOk, tavrin::MsgCritical);
    }
}

// The window has no frame to drag it by, so this and the next two handlers feed m_drag with press,
// move and release. All three are needed for a complete drag, and each still passes the event to
// QDialog.
void ExportParamToPicDialog::mousePressEvent(QMouseEvent* event)
{
    m_drag.press(this, event);
    QDialog::mousePressEvent(event);
}

void ExportParamToPicDialog::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.move(this, event);
    QDialog::mouseMoveEvent(event);
}

void ExportParamToPicDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    QDialog::mouseReleaseEvent(event);
}
