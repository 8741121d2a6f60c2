// Pop-up keypad that inserts control-character escapes ("\x02") and result
// placeholders ("<CodeContent>") into an output-template line edit.
#pragma once

#include "UIComponent/Dialogs/CommonDlg.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

// The texts of one key, attached to its button as user data 0.
class CDatabind : public QObjectUserData {
public:
    CDatabind(const QString& chinese, const QString& english, const QString& inserted)
        : chineseCaption(chinese), englishCaption(english), insertedText(inserted)
    {
    }
    QString chineseCaption;
    QString englishCaption;
    QString insertedText;
};

class CUndisplayCharKeyDlg : public CCommonDlg {
    Q_OBJECT
public:
    // Kinds: 0 control characters, 1 result placeholders, 2 device information.
    CUndisplayCharKeyDlg(QWidget* parent, int kind);

    void setContent(const QString& content);
    QString content() const { return m_content; }
    // "chinese" gives the Chinese captions, anything else the English ones.
    void retranslateKeys(const QString& language);

    // Inserted texts of the two action keys.
    static QString closeCode() { return QStringLiteral("\\x43"); }
    static QString eraseCode() { return QStringLiteral("\\x7F"); }

public slots:
    void changeButtonValue(bool checked);

signals:
    void sendContentSig(QString content);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initLayout();
    void createKeys();
    void closeKeyboard();

    QStringList m_chinese;
    QStringList m_english;
    QStringList m_inserted;
    QString m_content;
    QPoint m_cursorPos;
    class QGridLayout* m_grid = nullptr;
};
