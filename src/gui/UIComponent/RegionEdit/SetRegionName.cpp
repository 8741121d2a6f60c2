/*
 * Builds a small form with one line edit and two buttons and places it in the frame dialog as its
 * content. The caller's string fills the edit at the start and is overwritten only when OK finds a
 * text that is not empty and fits the byte limit. A refused text leaves the dialog open for
 * correction.
 */
#include "UIComponent/RegionEdit/SetRegionName.h"

#include "UIComponent/Modal/CommonMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Plain holder of widget pointers. The widgets belong to the page through Qt parenting, so
// deleting the Form frees the struct alone.
struct SetRegionName::Form {
    QVBoxLayout* verticalLayout;
    QHBoxLayout* horizontalLayout;
    QLabel* label;
    QLineEdit* lineEdit_name;
    QHBoxLayout* horizontalLayout_2;
    QPushButton* pushButton_cancel;
    QPushButton* pushButton_ok;

    void setupUi(QWidget* page)
    {
        page->setObjectName(QStringLiteral("SetRegionName"));
        page->resize(400, 179);
        page->setWindowTitle(QStringLiteral("SetRegionName"));
        verticalLayout = new QVBoxLayout(page);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(6);
        verticalLayout->setContentsMargins(11, 11, 11, 11);
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(6);
        label = new QLabel(SetRegionName::tr("Name:"), page);
        label->setObjectName(QStringLiteral("label"));
        lineEdit_name = new QLineEdit(page);
        lineEdit_name->setObjectName(QStringLiteral("lineEdit_name"));
        horizontalLayout->addWidget(label);
        horizontalLayout->addWidget(lineEdit_name);
        verticalLayout->addLayout(horizontalLayout);
        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(6);
        horizontalLayout_2->setContentsMargins(30, 0, 30, 0);
        pushButton_cancel = new QPushButton(SetRegionName::tr("Cancel"), page);
        pushButton_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
        pushButton_ok = new QPushButton(SetRegionName::tr("OK"), page);
        pushButton_ok->setObjectName(QStringLiteral("pushButton_ok"));
        horizontalLayout_2->addWidget(pushButton_cancel);
        horizontalLayout_2->addSpacerItem(new QSpacerItem(100, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        horizontalLayout_2->addWidget(pushButton_ok);
        verticalLayout->addLayout(horizontalLayout_2);
    }
};

SetRegionName::SetRegionName(const QString& title, QString* name, QWidget* parent)
    : CFrameDialog(title, parent), ui(new Form), m_name(name)
{
    auto* page = new QWidget(this);
    ui->setupUi(page);
    setContentWidget(page);
    // The buttons are connected by hand. Adding connectSlotsByName() for these slots would run
    // each of them twice per click.
    connect(ui->pushButton_cancel, &QPushButton::clicked, this, &SetRegionName::on_pushButton_cancel_clicked);
    connect(ui->pushButton_ok, &QPushButton::clicked, this, &SetRegionName::on_pushButton_ok_clicked);
    // A null name pointer is allowed: the edit then starts empty and an accepted text is not
    // passed back.
    if (m_name && !m_name->isEmpty())
        ui->lineEdit_name->setText(*m_name);
    ui->lineEdit_name->setFocus();
    ui->pushButton_ok->setDefault(true);
}

SetRegionName::~SetRegionName() { delete ui; }

// Leaves the caller's string as it was.
void SetRegionName::on_pushButton_cancel_clicked() { done(0); }

void SetRegionName::on_pushButton_ok_clicked()
{
    const QString text = ui->lineEdit_name->text();
    if (text.isEmpty()) {
        showMessageBox(tr("The length cannot be zero."), this, tavrin::MsgOk, tavrin::MsgCritical);
        return;
    }
    // The camera stores the name as UTF-8 bytes.
    if (text.toUtf8().size() > kMaxNameBytes) {
        // The limit counts bytes, not characters: six characters of three bytes each make 18 and
        // are refused, while sixteen ASCII letters just fit.
        showMessageBox(tr("Length Over 16, Set User Name fail"), this, tavrin::MsgOk, tavrin::MsgCritical);
        return;
    }
    // Written before done(), so the new name is in place when the caller sees the result. The
    // string must outlive the dialog.
    if (m_name)
        *m_name = text;
    done(1);
}
