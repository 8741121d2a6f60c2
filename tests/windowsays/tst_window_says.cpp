// What the window says: the texts a user sees in Chinese, the page button drawn as
// selected, dialogs that carry their own caption (usable without a window manager) and
// dialogs that leave their parent window in sight.
#include "PanelFixture.h"
#include "TitleFixture.h"

#include "UIComponent/Dialogs/CommonTitleBar.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UIComponent/Modal/ModalSeam.h"
#include "UIComponent/Services/FtpDialog.h"
#include "UnitDeviceList/CollectDeviceDialog.h"
#include "UnitHistoryWidget/HistoryWidget.h"

#include <QLineEdit>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

const char* const kChinese = TAVRIN_PROGRAM_DIR "/Language/chinese/tavrin_zh.qm";
const char* const kEnglish = TAVRIN_PROGRAM_DIR "/Language/english/tavrin_en.qm";

// Installs the program's translation of one language for the scope of the object.
class Language {
public:
    explicit Language(const char* file)
    {
        m_loaded = m_translator.load(QString::fromLatin1(file));
        if (m_loaded)
            qApp->installTranslator(&m_translator);
    }
    ~Language() { qApp->removeTranslator(&m_translator); }
    bool loaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};

// Sits above the program's translators and notes every lookup none of them answers.
class RecordingTranslator : public QTranslator {
public:
    QSet<QString> misses;
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        if (m_inside || !source || !*source)
            return QString();
        m_inside = true;
        const QString text = QCoreApplication::translate(context, source, disambiguation, n);
        m_inside = false;
        if (text == QString::fromUtf8(source) && isTranslatable(text))
            const_cast<RecordingTranslator*>(this)->misses.insert(QString::fromLatin1(context) + " | " + text);
        return QString();
    }
    bool isEmpty() const override { return false; }

private:
    static bool isTranslatable(const QString& text)
    {
        for (QChar c : text)
            if (c.isLetter() && c.unicode() < 0x80)
                return true;
        return false;
    }
    mutable bool m_inside = false;
};

bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

// The visible page buttons of the title bar's page row that are drawn as selected.
QStringList selectedPages(CCustomTitleWidget::Form* ui)
{
    QStringList out;
    for (QToolButton* b : ui->frame_tool->findChildren<QToolButton*>())
        if (b->isVisibleTo(ui->frame_tool) && b->isChecked())
            out << b->objectName();
    return out;
}

} // namespace

class TestWindowSays : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { titletest::applySkin(); }

    // Every text of ours that a message box, a caption or a device list shows is
    // translated in Chinese.
    void chineseTexts_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::newRow("message box OK") << "CCommonMessageBox" << "OK";
        QTest::newRow("message box Cancel") << "CCommonMessageBox" << "Cancel";
        QTest::newRow("message box Yes") << "CCommonMessageBox" << "Yes";
        QTest::newRow("message box No") << "CCommonMessageBox" << "No";
        QTest::newRow("question box OK") << "CMoreConfigMessageBox" << "OK";
        QTest::newRow("question box Cancel") << "CMoreConfigMessageBox" << "Cancel";
        QTest::newRow("caption close") << "CTitleBarBase" << "Close";
        QTest::newRow("result Complete") << "CHistoryWidget" << "Complete";
        QTest::newRow("result Partial") << "CHistoryWidget" << "Partial";
        QTest::newRow("result NoRead") << "CHistoryWidget" << "NoRead";
        QTest::newRow("busy command") << "CRvDevice" << "AutoTune is going!";
        QTest::newRow("stream channel error") << "CVideoBackgroundForm" << "ERROR_STREAM_CHANNEL_ERROR";
        QTest::newRow("configuration status, why disabled") << "CDiscoveryIconForm" << "not known yet";
    }
    void chineseTexts()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        Language zh(kChinese);
        QVERIFY(zh.loaded());
        const QString text = QCoreApplication::translate(context.toLatin1().constData(), source.toUtf8().constData());
        QVERIFY2(!isAscii(text), qPrintable(context + ": " + source + " -> " + text));
    }

    // Every text of ours that the title bar and its dialogs, the device list and the
    // history panel look up has a Chinese translation.
    void lookupsAllTranslated()
    {
        Language zh(kChinese);
        QVERIFY(zh.loaded());
        RecordingTranslator recorder;
        qApp->installTranslator(&recorder);
        {
            titletest::Rig rig;
            const QString key = rig.readers.addGigE("LOOK01", "127.0.34.4");
            QVERIFY(rig.select(key));
            rig.bar->changeModel(WORK_MODEL_EXPERT);
            titletest::Boxes boxes;
            for (const char* entry : {"NTP", "FTP Mode", "TFTP Mode", "Image Save"})
                rig.entry(entry)->trigger();
            rig.ui()->btnLog->click();
            rig.bar->retranslateUi();
            QVERIFY(!testsupport::saveScreen(rig.host.get(), "titlebar-expert-chinese").isEmpty());
            for (QDialog* d : rig.bar->findChildren<QDialog*>())
                if (d->isVisible())
                    testsupport::saveScreen(d, "chinese-" + QString::fromLatin1(d->metaObject()->className()));
            devlist::Panel panel(rig.readers);
            panel.rebuild();
            panel.form->retranslateUi();
            if (QTreeWidgetItem* row = panel.row(key)) {
                panel.form->refleshDeviceInfo(row);
                panel.form->on_deviceList_itemEntered(row, 0);
            }
            CHistoryWidget history;
            history.retranslateUi();
        }
        qApp->removeTranslator(&recorder);
        // Qt's own lookups, names that stay as they are, and what the camera says.
        static const QStringList kept{"CCustomTitleWidget | English", "CCustomTitleWidget | NTP",
                                      "CDiscoveryDevicesForm | GigE", "NTPDialog | NTP"};
        QStringList misses;
        for (const QString& m : recorder.misses)
            if (!m.startsWith(QLatin1Char('Q')) && !kept.contains(m))
                misses << m;
        misses.sort();
        QVERIFY2(misses.isEmpty(), qPrintable(misses.join(QLatin1Char('\n'))));
    }

    // An internal code shown to a user reads as words in English too.
    void internalCodeHasEnglishWords()
    {
        Language en(kEnglish);
        QVERIFY(en.loaded());
        QCOMPARE(QCoreApplication::translate("CVideoBackgroundForm", "ERROR_STREAM_CHANNEL_ERROR"),
                 QStringLiteral("Stream channel error"));
    }

    // A message box built in Chinese shows Chinese buttons and caption tips.
    void messageBoxInChinese()
    {
        Language zh(kChinese);
        QStringList buttons;
        QString closeTip;
        tavrin::ScopedDialogAnswerer answer([&](QDialog* d) {
            for (const char* name : {"btnOK", "btnCancel"})
                buttons << d->findChild<QPushButton*>(QLatin1String(name))->text();
            closeTip = d->findChild<QToolButton*>(QStringLiteral("btnClose"))->toolTip();
            testsupport::saveScreen(d, "message-box-chinese");
            return 0;
        });
        showMessageBox(QStringLiteral("测试"), nullptr, tavrin::MsgOk | tavrin::MsgCancel, tavrin::MsgQuestion);
        QCOMPARE(buttons, (QStringList{QStringLiteral("确定"), QStringLiteral("取消")}));
        QCOMPARE(closeTip, QStringLiteral("关闭"));
    }

    // The Device Info pane keeps the SDK's field names in every language (they are not
    // translated), and a change of language neither drops nor duplicates a field.
    void deviceInfoKeysStayAsNamed()
    {
        testsupport::SimReaders readers;
        const QString key = readers.addGigE("INFO-ZH", "127.0.34.1");
        devlist::Panel panel(readers);
        panel.form->show();
        panel.rebuild();
        QTreeWidgetItem* row = panel.row(key);
        QVERIFY(row);
        panel.form->deviceList()->setCurrentItem(row);
        panel.form->refleshDeviceInfo(row);
        auto labels = [&panel] {
            QStringList out;
            QTreeWidgetItem* section = panel.form->deviceSection();
            for (int i = 0; i < section->childCount(); ++i)
                if (!section->child(i)->isHidden())
                    out << section->child(i)->text(0);
            return out;
        };
        const QStringList english = labels();
        QVERIFY(english.contains(QStringLiteral("IP Address")));
        {
            Language zh(kChinese);
            panel.form->retranslateUi();
            QCOMPARE(labels(), english);
            panel.form->refleshDeviceInfo(row);
            QCOMPARE(labels(), english);
            QVERIFY(!testsupport::saveScreen(panel.form.get(), "devicelist-info-chinese").isEmpty());
        }
        panel.form->retranslateUi();
        QCOMPARE(labels(), english);
    }

    // Exit Setting is an action: after it, and when configuration mode is entered again,
    // only the current page is drawn as selected.
    void onlyCurrentPageSelected()
    {
        titletest::Rig rig;
        const QString key = rig.readers.addGigE("PAGE01", "127.0.34.2");
        QVERIFY(rig.select(key));
        titletest::Boxes boxes;
        rig.bar->changeModel(WORK_MODEL_EXPERT);
        rig.host->show();
        QCOMPARE(selectedPages(rig.ui()), QStringList{"btnScanSetting"});
        rig.ui()->btnCodeReadingSetting->click();
        QCOMPARE(selectedPages(rig.ui()), QStringList{"btnCodeReadingSetting"});
        QSignalSpy models(rig.bar, &CCustomTitleWidget::sigChangeModel);
        rig.ui()->btnExitConfig->click();
        QCOMPARE(models.count(), 1);
        QVERIFY(!rig.ui()->btnExitConfig->isChecked());
        rig.bar->changeModel(WORK_MODEL_NORMAL);
        rig.bar->changeModel(WORK_MODEL_EXPERT);
        QCOMPARE(selectedPages(rig.ui()), QStringList{"btnScanSetting"});
        QVERIFY(!testsupport::saveScreen(rig.host.get(), "titlebar-pages-after-exit").isEmpty());
        // The quick model opens a page without a button: none is drawn as selected.
        rig.ui()->btnTriggerSetting->click();
        QCOMPARE(selectedPages(rig.ui()), QStringList{"btnTriggerSetting"});
        rig.bar->changeModel(WORK_MODEL_QUICK);
        QCOMPARE(selectedPages(rig.ui()), QStringList());
        rig.bar->changeModel(WORK_MODEL_EXPERT);
        QCOMPARE(selectedPages(rig.ui()), QStringList{"btnScanSetting"});

        // A refused exit (the question closed without a button) leaves it unselected too.
        boxes.button.clear();
        rig.readers.device(key)->setParamBoolValue("EnableResultStatistics", true); // clears "configuration saved"
        rig.ui()->btnExitConfig->click();
        QVERIFY(!rig.ui()->btnExitConfig->isChecked());
        QCOMPARE(selectedPages(rig.ui()), QStringList{"btnScanSetting"});
    }

    // A disabled page button says why in its tool tip; an enabled one has none.
    void disabledPageButtonsSayWhy()
    {
        titletest::Rig rig;
        for (QToolButton* b : {rig.ui()->btnTuneModel, rig.ui()->btnAutoTune, rig.ui()->btnFullParam}) {
            QVERIFY(!b->isEnabled());
            QCOMPARE(b->toolTip(), QStringLiteral("Connect a camera and select it first."));
        }
        const QString key = rig.readers.addGigE("TIPS01", "127.0.34.3");
        const CRvDevicePtr device = rig.select(key);
        QVERIFY(device);
        QCOMPARE(rig.ui()->btnFullParam->toolTip(), QString());
        const QString tune = rig.ui()->btnAutoTune->toolTip();
        QCOMPARE(tune.isEmpty(), device->autoTuneAvailable());
    }

    // The program's file dialogs and the favourites dialog draw their own caption with the
    // title and a close button, so they can be closed without a window manager. The FTP
    // dialog's folder chooser, opened by its button, has Qt's caption in the window's language.
    void dialogsHaveTheirOwnCaption_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("folder chooser") << "folder" << false;
        QTest::newRow("folder chooser, Chinese") << "folder" << true;
        QTest::newRow("favourites") << "favourites" << false;
        QTest::newRow("favourites, Chinese") << "favourites" << true;
    }
    void dialogsHaveTheirOwnCaption()
    {
        QFETCH(QString, kind);
        QFETCH(bool, chinese);
        std::unique_ptr<Language> zh(chinese ? new Language(kChinese) : nullptr);
        // Qt's own texts, as the window installs them with its own.
        std::unique_ptr<Language> qt(chinese ? new Language(TAVRIN_PROGRAM_DIR "/Language/chinese/qtbase_zh_CN.qm")
                                             : nullptr);
        QVERIFY(!qt || qt->loaded());
        QWidget owner;
        owner.resize(900, 700);
        owner.show();
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        std::unique_ptr<QDialog> dialog;
        QString title;
        if (kind == "folder") {
            FtpServerOptions options;
            options.programDir = scratch.path();
            options.workingDir = scratch.path();
            dialog.reset(new FtpDialog(options, &owner));
            dialog->show();
            title = QCoreApplication::translate("QFileDialog", "Find Directory");
            QCOMPARE(title == QLatin1String("Find Directory"), !chinese);
        } else {
            auto* favourites = new CCollectDeviceDialog(&owner);
            favourites->setCollectLists({QStringLiteral("Line 1")});
            dialog.reset(favourites);
            title = QCoreApplication::translate("CCollectDeviceDialog", "Add device to favorites list");
            const QString add = dialog->findChild<QPushButton*>(QStringLiteral("btn_AddCollectList"))->text();
            if (!chinese)
                QCOMPARE(add, QStringLiteral("Add   New   Collected   List"));
        }
        int result = -1;
        int asked = 0;
        tavrin::ScopedDialogAnswerer answer([&](QDialog* d) {
            ++asked;
            d->show();
            QCoreApplication::processEvents();
            auto* bar = d->findChild<CCommonTitleBar*>();
            [&] {
                QVERIFY(d->windowFlags() & Qt::FramelessWindowHint);
                QVERIFY(bar);
                auto* label = bar->findChild<QLabel*>(QStringLiteral("lbTitle"));
                QCOMPARE(label->text(), title);
                QVERIFY(bar->isVisible());
                QCOMPARE(bar->geometry().top(), 0);
                QCOMPARE(bar->width(), d->width());
                // The dialog's own widgets start below the caption.
                for (QWidget* w : d->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                    if (w != bar && w->isVisible())
                        QVERIFY2(w->geometry().top() >= bar->height(), qPrintable(w->objectName()));
            }();
            testsupport::saveScreen(d, QStringLiteral("dialog-own-caption-%1%2").arg(kind, chinese ? "-chinese" : ""));
            auto* close = bar ? bar->findChild<QToolButton*>(QStringLiteral("btnClose")) : nullptr;
            [&] { QVERIFY(close && close->isVisible()); }();
            if (close)
                close->click();
            else
                d->reject();
            result = d->result();
            return d->result();
        });
        if (kind == "folder") {
            auto* root = dialog->findChild<QLineEdit*>(QStringLiteral("line_RootDir"));
            QVERIFY(root);
            const QString before = root->text();
            dialog->findChild<QPushButton*>(QStringLiteral("btn_SelectDir"))->click();
            QCOMPARE(root->text(), before); // closed without a choice
        } else {
            QCOMPARE(tavrin::execModal(dialog.get()), int(QDialog::Rejected));
            QVERIFY(!dialog->isVisible());
        }
        QCOMPARE(asked, 1);
        QCOMPARE(result, int(QDialog::Rejected));
    }

    // A dialog larger than its parent does not hide the parent: the parent's caption row
    // stays in sight. A small box stays centred over a large window.
    void dialogsLeaveTheirParentInSight_data()
    {
        QTest::addColumn<QSize>("parentSize");
        QTest::addColumn<bool>("moved");
        QTest::newRow("folder chooser over the FTP dialog") << QSize(573, 370) << true;
        QTest::newRow("folder chooser over the main window") << QSize(780, 580) << false;
    }
    void dialogsLeaveTheirParentInSight()
    {
        QFETCH(QSize, parentSize);
        QFETCH(bool, moved);
        QDialog parent;
        parent.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        parent.setGeometry(QRect(QPoint(10, 10), parentSize));
        parent.show();
        QRect shownAt;
        tavrin::ScopedDialogAnswerer answer([&](QDialog* d) {
            d->show();
            QCoreApplication::processEvents();
            shownAt = d->frameGeometry();
            testsupport::saveScreen(d, "folder-chooser");
            return int(QDialog::Rejected);
        });
        QCOMPARE(tavrin::getExistingDirectory(&parent, QString(), QDir::tempPath()), QString());
        QVERIFY(shownAt.isValid());
        const QRect p = parent.frameGeometry();
        const QRect caption(p.left(), p.top(), p.width(), 36);
        QVERIFY2(!shownAt.contains(caption), qPrintable(QStringLiteral("dialog %1,%2 %3x%4 over parent %5,%6 %7x%8")
                                                            .arg(shownAt.x()).arg(shownAt.y()).arg(shownAt.width())
                                                            .arg(shownAt.height()).arg(p.x()).arg(p.y()).arg(p.width())
                                                            .arg(p.height())));
        // Moved down and right of the parent's corner only where centring it hid the parent.
        const QPoint cascade = p.topLeft() + QPoint(40, 56);
        QCOMPARE(shownAt.topLeft() == cascade, moved);
    }
};

QTEST_MAIN(TestWindowSays)
#include "tst_window_says.moc"
