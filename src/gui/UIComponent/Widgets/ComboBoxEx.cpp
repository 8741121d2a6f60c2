#include "UIComponent/Widgets/ComboBoxEx.h"

#include <QAbstractItemView>
#include <QListView>

CComboBoxEx::CComboBoxEx(QWidget* parent) : QComboBox(parent) {}

void CComboBoxEx::showPopup()
{
    // The list (and its popup) is made when first opened: most combo boxes, such as
    // the one of each video pane, never are, and a list costs a pane's making.
    if (!m_listMade) {
        setView(new QListView(this));
        m_listMade = true;
    }
    m_popupShown = true;
    QComboBox::showPopup();
}

void CComboBoxEx::hidePopup()
{
    m_popupShown = false;
    if (m_listMade && view()->isVisible())
        emit signalFocusOut();
    QComboBox::hidePopup();
}
