// Fixtures of the configuration-management tests: an opened simulated reader (from the
// configuration-table tests) and an answerer for file dialogs, questions and messages.
#pragma once

#include "../configtable/TableFixture.h"

#include "LogicProcessor/MultiConfig/MultiCfgManager.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

namespace mgmttest {

using cttest::Reader;

// Picks `file` in file dialogs (none: cancels), answers questions with OK or Cancel and
// records the text and detail of every box.
// With `screen` set, the next box is saved as that screen (as the user sees it, its
// detail field laid out).
struct Answers {
    QString file;
    bool ok = true;
    QString screen;
    QStringList boxes, details, titles;
    testsupport::RecordingAnswerer answerer{[this](QDialog* d) {
        if (auto* files = qobject_cast<QFileDialog*>(d)) {
            if (file.isEmpty())
                return int(QDialog::Rejected);
            files->selectFile(file);
            return int(QDialog::Accepted);
        }
        if (!screen.isEmpty()) {
            d->show();
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                if (d->layout())
                    d->layout()->activate();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
            testsupport::saveScreen(d, screen);
            screen.clear();
        }
        QStringList texts;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                texts << l->text();
        boxes << texts.join('|');
        titles << d->windowTitle();
        auto* detail = d->findChild<QTextEdit*>("textEdit");
        details << (detail && !detail->isHidden() ? detail->toPlainText() : QString());
        QPushButton* button = d->findChild<QPushButton*>(ok ? "btnOK" : "btnCancel");
        if (button)
            button->click();
        return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    }};
    void clear()
    {
        boxes.clear();
        details.clear();
        titles.clear();
    }
};

// Lines of the write log that start with one of `prefixes`.
inline QStringList linesOf(const Reader& reader, const QStringList& prefixes)
{
    QStringList out;
    for (const QString& l : reader.writes())
        for (const QString& p : prefixes)
            if (l.startsWith(p)) {
                out << l;
                break;
            }
    return out;
}

// The reader's parameters exported as "params.xml" in `dir` (its loads then retry at
// once); empty when the export failed.
inline QString exportedFile(const Reader& reader, const QTemporaryDir& dir)
{
    reader.device->setLoadRetryDelayMs(1);
    const QString file = dir.filePath("params.xml");
    return reader.device->saveParamsToFile(file.toStdString(), false) == 0 ? file : QString();
}

// Waits until the device's multi-configuration model has read the camera's document.
inline bool modelLoaded(const CRvDevicePtr& device)
{
    QElapsedTimer t;
    t.start();
    while (!device->isMultiConfigLoaded() && t.elapsed() < 5000)
        QTest::qWait(10);
    return device->isMultiConfigLoaded();
}

} // namespace mgmttest
