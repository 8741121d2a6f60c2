#include "UIComponent/Widgets/ComboBoxEx.h"

#include <QAbstractItemView>
#include <QListView>

CComboBoxEx::CComboBoxEx(QWidget* parent) : QComboBox(parent) { setView(new QListView(this)); }

void CComboBoxEx::showPopup()
{
    m_popupShown = true;
    QComboBox::showPopup();
}

void CComboBoxEx::hidePopup()
{
    m_popupShown = false;
    if (view() && view()->isVisible())
        emit signalFocusOut();
    QComboBox::hidePopup();
}
