// The widgets of CPropertyFeaturesForm, built in code.
#pragma once

#include "UnitDeviceProperty/PropertyFeaturesForm.h"

#include "LogicProcessor/Core/Preferences.h"
#include "Ostrakam/ParameterNode.h"
#include "Pellor.h"
#include "UIComponent/Widgets/ComboBoxEx.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Widgets/RvLineEditSearch.h"
#include "UIComponent/Modal/WaitDialog.h"
#include "UnitDeviceProperty/DecoratedDoubleProperty.h"
#include "Utils/NumberRange.h"
#include "Utils/Utils.h"

#include <qteditorfactory.h>
#include <qttreepropertybrowser.h>

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Creates the form's widgets in code and keeps pointers to them, which the form's methods reach
// through ui. setup builds three bands from top to bottom: a search line with an expand button, a
// splitter with the property tree above a read-only text box, and a bar with the reset button and
// the visibility choice. retranslate then fills in the texts, so it must run after setup, while
// the pointers are set. The struct deletes nothing, since the widgets belong to their Qt parents
// and go with the dialog.
struct CPropertyFeaturesForm::Form {
    QVBoxLayout* layout = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    QFrame* frame = nullptr;
    CRvLineEditSearch* lineEditKey = nullptr;
    QToolButton* btnExpand = nullptr;
    QSplitter* splitter = nullptr;
    QtTreePropertyBrowser* wxPropertyBrowser = nullptr;
    QTextEdit* txtTag = nullptr;
    QFrame* frame_bottom = nullptr;
    QToolButton* btnReset = nullptr;
    QFrame* line = nullptr;
    QLabel* label_visibility = nullptr;
    CComboBoxEx* cbVisibility = nullptr;

    void setup(QDialog* dialog)
    {
        dialog->resize(330, 700);
        layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        scrollArea = new QScrollArea(dialog);
        scrollArea->setObjectName("scrollArea");
        // Lets the contents grow with the dialog. Together with the minimum width of 330 below, a
        // narrower dialog scrolls instead of squeezing the rows.
        scrollArea->setWidgetResizable(true);
        scrollArea->setFrameShape(QFrame::NoFrame);
        layout->addWidget(scrollArea);
        // Created without a parent; the scroll area takes ownership in setWidget at the end of
        // setup.
        scrollAreaWidgetContents = new QWidget;
        scrollAreaWidgetContents->setObjectName("scrollAreaWidgetContents");
        scrollAreaWidgetContents->setMinimumWidth(330);
        auto* inner = new QVBoxLayout(scrollAreaWidgetContents);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(0);

        frame = new QFrame(scrollAreaWidgetContents);
        frame->setObjectName("frame");
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        // The top band keeps its height, so extra vertical space goes to the splitter.
        frame->setFixedHeight(42);
        auto* top = new QHBoxLayout(frame);
        lineEditKey = new CRvLineEditSearch(frame);
        lineEditKey->setObjectName("lineEditKey");
        lineEditKey->setFrame(false);
        btnExpand = new QToolButton(frame);
        btnExpand->setObjectName("btnExpand");
        btnExpand->setFixedSize(20, 20);
        btnExpand->setAutoRaise(true);
        top->addWidget(lineEditKey);
        top->addWidget(btnExpand);
        inner->addWidget(frame);

        splitter = new QSplitter(Qt::Vertical, scrollAreaWidgetContents);
        splitter->setObjectName("splitter");
        splitter->setHandleWidth(2);
        // Stops the user from dragging the tree or the text box down to nothing.
        splitter->setChildrenCollapsible(false);
        splitter->setOpaqueResize(true);
        wxPropertyBrowser = new QtTreePropertyBrowser(splitter);
        wxPropertyBrowser->setObjectName("wxPropertyBrowser");
        txtTag = new QTextEdit(splitter);
        txtTag->setObjectName("txtTag");
        txtTag->setReadOnly(true);
        // Both widgets already joined the splitter through their parent argument. Adding them
        // again moves each to the end in turn, so the tree finishes above the text box.
        splitter->addWidget(wxPropertyBrowser);
        splitter->addWidget(txtTag);
        // The stretch factor of 1 gives the splitter the spare height when the dialog grows.
        inner->addWidget(splitter, 1);

        frame_bottom = new QFrame(scrollAreaWidgetContents);
        frame_bottom->setObjectName("frame_bottom");
        frame_bottom->setFrameShape(QFrame::StyledPanel);
        frame_bottom->setFrameShadow(QFrame::Raised);
        auto* bottom = new QHBoxLayout(frame_bottom);
        btnReset = new QToolButton(frame_bottom);
        // The name fits the slot on_btnReset_clicked, the pattern by which Qt's connectSlotsByName
        // pairs a widget with a slot. Rename the two together.
        btnReset->setObjectName("btnReset");
        btnReset->setMinimumWidth(100);
        // font() gives read access, so a copy is changed and then set back on the button.
        QFont underlined = btnReset->font();
        underlined.setUnderline(true);
        btnReset->setFont(underlined);
        btnReset->setFocusPolicy(Qt::StrongFocus);
        btnReset->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        btnReset->setAutoRaise(true);
        line = new QFrame(frame_bottom);
        line->setObjectName("line");
        line->setFrameShape(QFrame::VLine);
        line->setFixedWidth(1);
        label_visibility = new QLabel(frame_bottom);
        label_visibility->setObjectName("label_visibility");
        label_visibility->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label_visibility->setMinimumHeight(20);
        label_visibility->setMaximumHeight(25);
        // The box is left empty here; its choices have to be added after setup.
        cbVisibility = new CComboBoxEx(frame_bottom);
        cbVisibility->setObjectName("cbVisibility");
        cbVisibility->setMinimumSize(80, 25);
        bottom->addWidget(btnReset);
        // The three stretches in this row share the spare width, which keeps the divider between
        // the button and the visibility choice.
        bottom->addStretch();
        bottom->addWidget(line);
        bottom->addStretch();
        bottom->addWidget(label_visibility);
        bottom->addWidget(cbVisibility);
        bottom->addStretch();
        inner->addWidget(frame_bottom);
        // Done last, once the layout and its contents are in place, because Qt expects a widget's
        // layout to exist before setWidget.
        scrollArea->setWidget(scrollAreaWidgetContents);
    }

    // Sets texts and nothing else, so it can run again after a language change without rebuilding
    // widgets. tr is called through CPropertyFeaturesForm because this plain struct has none of
    // its own, which puts the strings in the form's translation context.
    void retranslate(QDialog* dialog)
    {
        dialog->setWindowTitle(CPropertyFeaturesForm::tr("Device Control"));
        btnExpand->setToolTip(CPropertyFeaturesForm::tr("<html><head/><body><p>Expand</p></body></html>"));
        btnReset->setText(CPropertyFeaturesForm::tr("Reset settings"));
        label_visibility->setText(CPropertyFeaturesForm::tr("Visibility"));
    }
};
