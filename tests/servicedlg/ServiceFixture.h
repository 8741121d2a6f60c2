// Fixtures of the service-dialog tests: a scratch configuration that can be
// reopened like a restarted program, and an answerer that records message boxes.
#pragma once

#include "ScratchConfig.h"
#include "Screens.h"

#include "UIComponent/Modal/ModalSeam.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextDocumentFragment>

#include <functional>

namespace servicetest {

// The program's style sheet, so that the saved screens look as the program does.
inline void applySkin()
{
    QFile f(QStringLiteral(TAVRIN_PROGRAM_DIR "/Skins/Default/style.qss"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString sheet = QString::fromUtf8(f.readAll());
    sheet.replace(QStringLiteral("url(Skins/"), QStringLiteral("url(" TAVRIN_PROGRAM_DIR "/Skins/"));
    qApp->setStyleSheet(sheet);
}

class Config : public testsupport::ScratchConfig {
public:
    // Writes "Conf/config.ini" of the program folder and reopens the configuration.
    void writeConfigIni(const QByteArray& text)
    {
        QFile f(path("program/Conf/config.ini"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
        f.close();
        reopen();
    }
    // A new CConfiguration on the same folders, as after a restart.
    void reopen()
    {
        config.reset();
        SConfigurationEnvironment env;
        env.programDir = path("program");
        env.appDataDir = path("appdata");
        env.homeDir = path("home");
        env.appName = QStringLiteral("Tavrin");
        config.reset(new CConfiguration(env));
    }
    CConfiguration* operator->() const { return config.get(); }
    CConfiguration* get() const { return config.get(); }
};

struct Box {
    QString text;
    int icon = 0;
    QWidget* parent = nullptr;
    // The first line of the text (a failure's message, without its reason).
    QString headline() const { return text.section(QStringLiteral("<br>"), 0, 0); }
    // The lines below the first, as plain text.
    QString reason() const
    {
        const int br = text.indexOf(QStringLiteral("<br>"));
        return br < 0 ? QString() : QTextDocumentFragment::fromHtml(text.mid(br + 4)).toPlainText().trimmed();
    }
};

// Answers every message box with OK and records its plain text and icon kind;
// other dialogs go to `other` (rejected when it is empty).
class MessageRecorder {
public:
    explicit MessageRecorder(std::function<int(QDialog*)> other = {})
        : m_other(std::move(other)), m_scope([this](QDialog* d) { return answer(d); })
    {
    }
    void setOther(std::function<int(QDialog*)> other) { m_other = std::move(other); }
    QList<Box> boxes;
    QStringList texts() const
    {
        QStringList out;
        for (const Box& b : boxes)
            out << b.text;
        return out;
    }
    void clear() { boxes.clear(); }
    QStringList headlines() const
    {
        QStringList out;
        for (const Box& b : boxes)
            out << b.headline();
        return out;
    }
    // The next message box is saved as a screen of this name before it is answered.
    QString screenNext;

private:
    int answer(QDialog* d)
    {
        if (auto* msg = d->findChild<QLabel*>(QStringLiteral("lbMsg"))) {
            Box box;
            QString t = msg->text();
            t.remove(QStringLiteral("<font size='8'>")).remove(QStringLiteral("<font>")).remove(QStringLiteral("</font>"));
            box.text = t;
            if (auto* icon = d->findChild<QLabel*>(QStringLiteral("lbIcon")))
                box.icon = icon->property("icon").toInt();
            box.parent = d->parentWidget();
            boxes << box;
            if (!screenNext.isEmpty()) {
                testsupport::saveScreen(d, screenNext);
                screenNext.clear();
            }
            if (auto* ok = d->findChild<QPushButton*>(QStringLiteral("btnOK")))
                ok->click();
            return QDialog::Accepted;
        }
        return m_other ? m_other(d) : int(QDialog::Rejected);
    }

    std::function<int(QDialog*)> m_other;
    tavrin::ScopedDialogAnswerer m_scope;
};

} // namespace servicetest
