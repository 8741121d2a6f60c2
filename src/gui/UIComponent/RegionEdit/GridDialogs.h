// Grid of code regions: CGridConfgDlg asks for rows and columns within the number
// of regions; CGridSaveDlg is the view's tool bar that enlarges, drops or saves the grid.
#pragma once

#include "UIComponent/Dialogs/CommonDlg.h"

class CCommonTitleBar;
class QFrame;
class QLabel;
class QSpinBox;
class QPushButton;
class QToolButton;

class CGridConfgDlg : public CCommonDlg {
    Q_OBJECT
public:
    explicit CGridConfgDlg(QWidget* parent = nullptr);
    ~CGridConfgDlg() override;

    // Bounds rows x columns; 0 leaves nothing to choose.
    void setMaxRegionCount(int count);
    int maxRegionCount() const { return m_maxRegionCount; }

signals:
    void sigGridConf(int rows, int columns);

private slots:
    void onBtnOKClicked();
    void onbtnCancelClicked();
    void onSpinBoxRowValueChanged(int value);
    void onSpinBoxColValueChanged(int value);

private:
    void showLimits(int rows, int columns);

    struct Form;
    Form* ui;
    int m_maxRegionCount = 0;
};

class CGridSaveDlg : public CCommonDlg {
    Q_OBJECT
public:
    explicit CGridSaveDlg(QWidget* parent = nullptr);
    ~CGridSaveDlg() override;

signals:
    void sigGridMax();
    void sigGridSave();
    void sigGridClose();

private slots:
    void onBtnMaxClicked();
    void onBtnCancelClicked();
    void onBtnSaveClicked();

private:
    struct Form;
    Form* ui;
};
