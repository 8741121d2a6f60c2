// Offscreen focus handling for editor tests: a shown, active window and explicit
// focus moves.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace pbtest {

// A window with a spare line edit that takes the focus away from an editor.
struct FocusWindow {
    QWidget window;
    QLineEdit* elsewhere = nullptr;
    QVBoxLayout* layout = nullptr;

    FocusWindow()
    {
        layout = new QVBoxLayout(&window);
        elsewhere = new QLineEdit(&window);
        elsewhere->setObjectName("elsewhere");
        layout->addWidget(elsewhere);
        window.resize(400, 300);
    }

    bool activate()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    static void giveFocus(QWidget* widget)
    {
        widget->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    void takeFocusAway()
    {
        elsewhere->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
};

} // namespace pbtest
