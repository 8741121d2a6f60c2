#include "UIComponent/RegionEdit/GridDialogs.h"

#include "UIComponent/Dialogs/CommonTitleBar.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

struct CGridConfgDlg::Form {
    QGridLayout* gridLayout_3;
    QFrame* frame_grid;
    QGridLayout* gridLayout_2;
    CCommonTitleBar* titleBar;
    QFrame* line;
    QGridLayout* gridLayout;
    QLabel* label;
    QSpinBox* spinBox_Row;
    QLabel* label_2;
    QSpinBox* spinBox_column;
    QHBoxLayout* horizontalLayout_2;
    QLabel* label_maxValue;
    QHBoxLayout* horizontalLayout;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void setupUi(QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("CGridConfgDlg"));
        dialog->resize(331, 233);
        dialog->setWindowTitle(QStringLiteral("CGridConfgDlg"));
        gridLayout_3 = new QGridLayout(dialog);
        gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
        gridLayout_3->setSpacing(0);
        gridLayout_3->setContentsMargins(0, 0, 0, 0);
        frame_grid = new QFrame(dialog);
        frame_grid->setObjectName(QStringLiteral("frame_grid"));
        frame_grid->setFrameShape(QFrame::StyledPanel);
        frame_grid->setFrameShadow(QFrame::Raised);
        gridLayout_3->addWidget(frame_grid, 0, 0);
        gridLayout_2 = new QGridLayout(frame_grid);
        gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
        gridLayout_2->setSpacing(0);
        gridLayout_2->setContentsMargins(9, 0, 9, 9);
        titleBar = new CCommonTitleBar(frame_grid);
        titleBar->setObjectName(QStringLiteral("titleBar"));
        titleBar->setMinimumSize(300, 36);
        titleBar->setFixedHeight(36);
        gridLayout_2->addWidget(titleBar, 0, 0);
        line = new QFrame(frame_grid);
        line->setObjectName(QStringLiteral("line"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setFixedHeight(1);
        gridLayout_2->addWidget(line, 1, 0);
        gridLayout_2->addItem(new QSpacerItem(329, 17, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 0);
        gridLayout = new QGridLayout;
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(6);
        label = new QLabel(CGridConfgDlg::tr("Rows Number"), frame_grid);
        label->setObjectName(QStringLiteral("label"));
        spinBox_Row = new QSpinBox(frame_grid);
        spinBox_Row->setObjectName(QStringLiteral("spinBox_Row"));
        label_2 = new QLabel(CGridConfgDlg::tr("Columns Number"), frame_grid);
        label_2->setObjectName(QStringLiteral("label_2"));
        spinBox_column = new QSpinBox(frame_grid);
        spinBox_column->setObjectName(QStringLiteral("spinBox_column"));
        for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(spinBox_Row),
                           static_cast<QWidget*>(label_2), static_cast<QWidget*>(spinBox_column)})
            w->setMinimumHeight(30);
        for (QSpinBox* box : {spinBox_Row, spinBox_column})
            box->setRange(1, 20);
        gridLayout->addWidget(label, 0, 0);
        gridLayout->addWidget(spinBox_Row, 0, 1);
        gridLayout->addWidget(label_2, 1, 0);
        gridLayout->addWidget(spinBox_column, 1, 1);
        gridLayout->setRowStretch(0, 1);
        gridLayout->setRowStretch(1, 1);
        gridLayout->setColumnStretch(0, 1);
        gridLayout->setColumnStretch(1, 1);
        gridLayout_2->addLayout(gridLayout, 3, 0);
        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        label_maxValue = new QLabel(frame_grid);
        label_maxValue->setObjectName(QStringLiteral("label_maxValue"));
        label_maxValue->setMinimumHeight(80);
        horizontalLayout_2->addWidget(label_maxValue);
        horizontalLayout_2->setStretch(0, 1);
        horizontalLayout_2->setStretch(1, 1);
        gridLayout_2->addLayout(horizontalLayout_2, 4, 0);
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnOK = new QPushButton(CGridConfgDlg::tr("Ok"), frame_grid);
        btnOK->setObjectName(QStringLiteral("btnOK"));
        btnOK->setMinimumSize(60, 25);
        horizontalLayout->addWidget(btnOK);
        horizontalLayout->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        btnCancel = new QPushButton(CGridConfgDlg::tr("Cancel"), frame_grid);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        btnCancel->setMinimumSize(60, 25);
        horizontalLayout->addWidget(btnCancel);
        horizontalLayout->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        gridLayout_2->addLayout(horizontalLayout, 5, 0);
    }
};

CGridConfgDlg::CGridConfgDlg(QWidget* parent) : CCommonDlg(parent, false, false), ui(new Form)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->titleBar->setTitle(tr("Grid ROI"));
    ui->titleBar->setMinButtonVisible(false);
    ui->titleBar->setMaxButtonVisible(false);
    ui->titleBar->setCloseButtonVisible(true);
    ui->spinBox_Row->setMinimum(1);
    ui->spinBox_column->setMinimum(1);
    connect(ui->btnOK, &QPushButton::clicked, this, &CGridConfgDlg::onBtnOKClicked);
    connect(ui->btnCancel, &QPushButton::clicked, this, &CGridConfgDlg::onbtnCancelClicked);
    connect(ui->spinBox_Row, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CGridConfgDlg::onSpinBoxRowValueChanged);
    connect(ui->spinBox_column, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CGridConfgDlg::onSpinBoxColValueChanged);
}

CGridConfgDlg::~CGridConfgDlg() { delete ui; }

void CGridConfgDlg::setMaxRegionCount(int count)
{
    m_maxRegionCount = qMax(0, count);
    const bool usable = m_maxRegionCount > 0;
    ui->spinBox_Row->setEnabled(usable);
    ui->spinBox_column->setEnabled(usable);
    ui->btnOK->setEnabled(usable);
    if (!usable) {
        // Nothing to choose: both boxes show 0.
        const QSignalBlocker rows(ui->spinBox_Row), columns(ui->spinBox_column);
        ui->spinBox_Row->setRange(0, 0);
        ui->spinBox_column->setRange(0, 0);
        showLimits(0, 0);
        return;
    }
    {
        const QSignalBlocker rows(ui->spinBox_Row), columns(ui->spinBox_column);
        ui->spinBox_Row->setRange(1, qMin(20, m_maxRegionCount));
        ui->spinBox_column->setRange(1, qMin(20, m_maxRegionCount));
    }
    onSpinBoxRowValueChanged(ui->spinBox_Row->value());
}

void CGridConfgDlg::showLimits(int rows, int columns)
{
    ui->label_maxValue->setText(tr("Maximum Rows:") + QString::number(rows) + QStringLiteral("\n") +
                                tr("Maximum Columns:") + QString::number(columns));
}

void CGridConfgDlg::onSpinBoxRowValueChanged(int value)
{
    if (m_maxRegionCount <= 0 || value <= 0)
        return;
    const int v = qMin(value, m_maxRegionCount);
    ui->spinBox_Row->setValue(v);
    ui->spinBox_column->setMaximum(qMin(20, m_maxRegionCount / v));
    showLimits(v, m_maxRegionCount / v);
}

void CGridConfgDlg::onSpinBoxColValueChanged(int value)
{
    if (m_maxRegionCount <= 0 || value <= 0)
        return;
    const int v = qMin(value, m_maxRegionCount);
    ui->spinBox_column->setValue(v);
    ui->spinBox_Row->setMaximum(qMin(20, m_maxRegionCount / v));
    showLimits(m_maxRegionCount / v, v);
}

void CGridConfgDlg::onBtnOKClicked()
{
    if (m_maxRegionCount <= 0)
        return;
    emit sigGridConf(ui->spinBox_Row->value(), ui->spinBox_column->value());
    accept();
}

void CGridConfgDlg::onbtnCancelClicked() { reject(); }

struct CGridSaveDlg::Form {
    QGridLayout* gridLayout;
    QToolButton* btnMax;
    QToolButton* btnCancel;
    QToolButton* btnSave;

    void setupUi(QWidget* w)
    {
        w->setObjectName(QStringLiteral("CGridSaveDlg"));
        w->setFixedSize(180, 40);
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        w->setWindowTitle(QStringLiteral("CGridSaveDlg"));
        gridLayout = new QGridLayout(w);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        auto make = [w](const char* name) {
            auto* b = new QToolButton(w);
            b->setObjectName(QLatin1String(name));
            b->setFixedSize(60, 40);
            return b;
        };
        btnMax = make("btnMax");
        btnCancel = make("btnCancel");
        btnSave = make("btnSave");
        gridLayout->addWidget(btnMax, 0, 0);
        gridLayout->addWidget(btnCancel, 0, 1);
        gridLayout->addWidget(btnSave, 0, 2);
        for (int c = 0; c < 3; ++c)
            gridLayout->setColumnStretch(c, 1);
    }
};

CGridSaveDlg::CGridSaveDlg(QWidget* parent) : CCommonDlg(parent, false, false), ui(new Form)
{
    ui->setupUi(this);
    // A plain child drawn inside its parent, not a window of its own.
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    connect(ui->btnMax, &QToolButton::clicked, this, &CGridSaveDlg::onBtnMaxClicked);
    connect(ui->btnCancel, &QToolButton::clicked, this, &CGridSaveDlg::onBtnCancelClicked);
    connect(ui->btnSave, &QToolButton::clicked, this, &CGridSaveDlg::onBtnSaveClicked);
    ui->btnMax->setToolTip(tr("Max"));
    ui->btnCancel->setToolTip(tr("Cancel"));
    ui->btnSave->setToolTip(tr("Save"));
    hide();
}

CGridSaveDlg::~CGridSaveDlg()
{
    close();
    delete ui;
}

void CGridSaveDlg::onBtnMaxClicked() { emit sigGridMax(); }

void CGridSaveDlg::onBtnCancelClicked()
{
    close();
    emit sigGridClose();
}

void CGridSaveDlg::onBtnSaveClicked()
{
    close();
    emit sigGridSave();
}
