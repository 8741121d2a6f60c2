// Combo box that reports the closing of its popup list.
#pragma once

#include <QComboBox>

class CComboBoxEx : public QComboBox {
    Q_OBJECT
public:
    explicit CComboBoxEx(QWidget* parent = nullptr);

    bool isPopupShown() const { return m_popupShown; }
    bool isPopupOpen() const { return m_popupShown; }

    void showPopup() override;
    void hidePopup() override;

signals:
    void signalFocusOut();

private:
    bool m_popupShown = false;
    bool m_listMade = false;
};
