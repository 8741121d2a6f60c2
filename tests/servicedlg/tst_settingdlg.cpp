// Image-saving settings: what OK, Cancel and close store, the check-box coupling,
// the prefix check and a configuration file that cannot be written.
#include "UnitClientSetting/SettingDlg.h"

#include "LogCapture.h"
#include "Screens.h"
#include "ServiceFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

using servicetest::MessageRecorder;

// Each test works on one dialog over a fresh configuration, both made by init(). Widgets are
// changed by name, OK is clicked, and the result is read in two places: the configuration in
// memory and, through restarted(), the file. After restarted() the dialog still belongs to the
// earlier load, so a test that goes on with a dialog builds a new one first.
class TestSettingDlg : public QObject {
    Q_OBJECT
private:
    // Declared before the dialog, so it outlives it if the members are destroyed without
    // cleanup().
    std::unique_ptr<servicetest::Config> m_cfg;
    std::unique_ptr<CSettingDlg> m_dlg;

    template <typename T>
    T* w(const char* name) const
    {
        // Stops the whole run with the widget's name if no child has this name and type, so
        // callers can use the result without a null check.
        T* p = m_dlg->findChild<T*>(QLatin1String(name));
        if (!p)
            qFatal("no widget %s", name);
        return p;
    }
    QCheckBox* box(const char* name) const { return w<QCheckBox>(name); }
    void clickOk() { w<QPushButton>("btnOk")->click(); }
    // The stored file, read back as the next start would.
    CConfiguration* restarted()
    {
        // Rereads the file. Later get() calls in the same test therefore see the stored values
        // too, not those the dialog set in memory.
        m_cfg->reopen();
        return m_cfg->get();
    }

private slots:
    void initTestCase() { servicetest::applySkin(); }
    void init()
    {
        m_cfg.reset(new servicetest::Config);
        m_dlg.reset(new CSettingDlg(nullptr, m_cfg->get()));
        m_dlg->show();
    }
    void cleanup()
    {
        // The dialog was given a pointer to the configuration, so it has to go first.
        m_dlg.reset();
        m_cfg.reset();
    }

    void freshConfigurationShowsDefaults()
    {
        QCOMPARE(w<QLineEdit>("lineEditPrefix")->text(), QStringLiteral("Pic"));
        QCOMPARE(w<QSpinBox>("spinBox_timeLeft")->value(), 0);
        QCOMPARE(w<QSpinBox>("spinBox_timeRight")->value(), 100);
        QCOMPARE(w<QSpinBox>("spinBox_timeRight")->suffix(), QStringLiteral(" ms"));
        QCOMPARE(w<QSpinBox>("spinBox_timeRight")->maximum(), 60000);
        // The time limits are locked until the time box is ticked.
        QVERIFY(!w<QSpinBox>("spinBox_timeLeft")->isEnabled());
        const QString location = w<QLineEdit>("lineEditLocation")->text();
        QCOMPARE(location, m_cfg->path("home") + "/Tavrin/pictures");
        QVERIFY(w<QLineEdit>("lineEditLocation")->isReadOnly());
        QCOMPARE(w<QLineEdit>("lineEditPrefix")->maxLength(), 8);
        // isHidden() asks for the widget's own state, not that of its parents. The grade controls
        // are hidden in this way but still take part in loading and saving, as later tests show.
        QVERIFY(box("checkBox_grade")->isHidden());
        QVERIFY(w<QComboBox>("comboBox_grade")->isHidden());
        QCOMPARE(w<QComboBox>("cbNameFormat")->itemText(1), QStringLiteral("Prefix_No."));
        testsupport::saveScreen(m_dlg.get(), "settingdlg");
    }

    void timeRangeCheck_data()
    {
        // The limits may be equal, and 60000 is the largest value the field takes. 300 against 299
        // is the smallest possible violation.
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("stored");
        QTest::newRow("equal") << 250 << 250 << true;
        QTest::newRow("left smaller") << 0 << 60000 << true;
        QTest::newRow("left greater") << 300 << 299 << false;
    }
    void timeRangeCheck()
    {
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(bool, stored);
        MessageRecorder rec;
        box("checkBox_Time")->setChecked(true);
        w<QSpinBox>("spinBox_timeRight")->setValue(right);
        w<QSpinBox>("spinBox_timeLeft")->setValue(left);
        clickOk();
        if (stored) {
            QVERIFY(rec.boxes.isEmpty());
            QVERIFY(!m_dlg->isVisible());
            // restarted() runs first, so the two checks after this one read the reloaded
            // configuration as well.
            QCOMPARE(restarted()->imageSaveSettings()->timeConsumingL, uint(left));
            QCOMPARE(m_cfg->get()->imageSaveSettings()->timeConsumingR, uint(right));
            QCOMPARE(m_cfg->get()->imageSaveSettings()->saveTimeCheck, 1u);
        } else {
            QCOMPARE(rec.texts(), QStringList{"The time on the left cannot be longer than the time on the right."});
            QCOMPARE(rec.boxes[0].icon, 3);
            QVERIFY(m_dlg->isVisible());
            // A refused range stores nothing at all: the ticked time box is not taken over either.
            QCOMPARE(m_cfg->get()->imageSaveSettings()->timeConsumingL, 0u);
            QCOMPARE(m_cfg->get()->imageSaveSettings()->saveTimeCheck, 0u);
        }
    }

    void prefixCheck_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "Img_01" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("space and dot") << "a b.c" << true;
        QTest::newRow("unicode") << QString::fromUtf8("图像") << true;
        // The characters that Windows does not allow in file names, each in a row of its own.
        // Control characters are refused too, as the last two rows show.
        for (const char* bad : {"a:b", "a/b", "a\\b", "a*", "a?", "a\"b", "a<b", "a>b", "a|b"})
            QTest::newRow(bad) << QString::fromLatin1(bad) << false;
        QTest::newRow("tab") << "a\tb" << false;
        QTest::newRow("control") << QString("a") + QChar(1) << false;
    }
    void prefixCheck()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, accepted);
        MessageRecorder rec;
        LogCapture capture;
        QSignalSpy changed(m_cfg->get(), &CConfiguration::signalSaveConfigChanged);
        w<QLineEdit>("lineEditPrefix")->setText(prefix);
        // An unrelated setting changed along with the prefix, to show that a bad prefix does not
        // keep the rest from being saved.
        box("noDropCheck")->setChecked(true);
        clickOk();
        // Taken before restarted(), so only lines logged up to the click on OK are counted.
        const QStringList lines = capture.take();
        // A bad prefix brings up no message box. It is logged once, the stored "Pic" stays, and
        // the field goes back to it.
        QVERIFY(rec.boxes.isEmpty());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_cfg->get()->imageSaveSettings()->noDropCheck, 1);
        QCOMPARE(restarted()->imageSaveSettings()->noDropCheck, 1);
        QCOMPARE(m_cfg->get()->imageSaveSettings()->imageSavePrefix, accepted ? prefix : QStringLiteral("Pic"));
        QCOMPARE(LogCapture::countContaining(lines, "Invalid prefix!  ["), accepted ? 0 : 1);
        QCOMPARE(w<QLineEdit>("lineEditPrefix")->text(), accepted ? prefix : QStringLiteral("Pic"));
    }

    void allBoxDrivesTheOthersAndTheHiddenGrade()
    {
        box("checkBox_All")->setChecked(true);
        // Ticking "All" by hand also ticks the grade box, though the user cannot see it.
        for (const char* n : {"checkBox_Pass", "checkBox_Fail", "checkBox_Partial", "checkBox_Time", "checkBox_grade"})
            QVERIFY2(box(n)->isChecked(), n);
        QVERIFY(w<QSpinBox>("spinBox_timeLeft")->isEnabled());
        QVERIFY(w<QComboBox>("comboBox_grade")->isEnabled());
        clickOk();
        QCOMPARE(restarted()->imageSaveSettings()->saveGradeCheck, 1u);
        QCOMPARE(m_cfg->get()->imageSaveSettings()->saveAllCheck, 1u);

        // Built anew on the reloaded configuration, so the ticks checked next come from the file.
        m_dlg.reset(new CSettingDlg(nullptr, m_cfg->get()));
        m_dlg->show();
        QVERIFY(box("checkBox_All")->isChecked());
        box("checkBox_All")->setChecked(false);
        for (const char* n : {"checkBox_Pass", "checkBox_Fail", "checkBox_Partial", "checkBox_Time", "checkBox_grade"})
            QVERIFY2(!box(n)->isChecked(), n);
        QVERIFY(!w<QSpinBox>("spinBox_timeRight")->isEnabled());
        QVERIFY(!w<QComboBox>("comboBox_grade")->isEnabled());
        clickOk();
        QCOMPARE(m_cfg->get()->imageSaveSettings()->saveGradeCheck, 0u);
        QCOMPARE(m_cfg->get()->imageSaveSettings()->saveAllCheck, 0u);
        QCOMPARE(m_cfg->get()->imageSaveSettings()->savePassCheck, 0u);
    }

    void fourBoxesMakeAll()
    {
        for (const char* n : {"checkBox_Pass", "checkBox_Fail", "checkBox_Partial"})
            box(n)->setChecked(true);
        // Three of the four boxes are not enough; the time box completes the set.
        QVERIFY(!box("checkBox_All")->isChecked());
        box("checkBox_Time")->setChecked(true);
        QVERIFY(box("checkBox_All")->isChecked());
        QVERIFY(!box("checkBox_grade")->isChecked()); // "All" was set by the rule, not by the user
        // Clearing one box takes "All" away but leaves the other three, whereas clearing "All" by
        // hand clears every one of them.
        box("checkBox_Fail")->setChecked(false);
        QVERIFY(!box("checkBox_All")->isChecked());
        for (const char* n : {"checkBox_Pass", "checkBox_Partial", "checkBox_Time"})
            QVERIFY2(box(n)->isChecked(), n);
    }

    void folderButtonAddsSlash()
    {
        const QString folder = m_cfg->path("home");
        // The recorder hands each dialog to this function, and the returned value is its result.
        // Anything other than a file dialog is rejected.
        MessageRecorder rec([folder](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            if (!fd)
                return int(QDialog::Rejected);
            // The folder is selected from within its parent, so that the folder itself is the
            // chosen entry.
            fd->setDirectory(QFileInfo(folder).absolutePath());
            fd->selectFile(folder);
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(fd)->accept();
            return fd->result();
        });
        w<QPushButton>("btnLocation")->click();
        QCOMPARE(w<QLineEdit>("lineEditLocation")->text(), folder + "/");
        QCOMPARE(m_cfg->get()->imageSaveSettings()->imageSavePath, m_cfg->path("home") + "/Tavrin/pictures"); // not before OK
        clickOk();
        QCOMPARE(restarted()->imageSaveSettings()->imageSavePath, folder + "/");
    }

    void closeAndCancelStoreNothing_data()
    {
        QTest::addColumn<bool>("byCancel");
        QTest::newRow("title bar close") << false;
        QTest::newRow("Cancel") << true;
    }
    void closeAndCancelStoreNothing()
    {
        QFETCH(bool, byCancel);
        // One text, one box and one list are changed, so each kind of widget is seen to be
        // dropped.
        w<QLineEdit>("lineEditPrefix")->setText("Other");
        box("checkBox_Pass")->setChecked(true);
        w<QComboBox>("cbNameFormat")->setCurrentIndex(1);
        if (byCancel)
            w<QPushButton>("btnCancel")->click();
        else
            m_dlg->close();
        QVERIFY(!m_dlg->isVisible());
        QCOMPARE(m_cfg->get()->imageSaveSettings()->imageSavePrefix, QStringLiteral("Pic"));
        QCOMPARE(m_cfg->get()->imageSaveSettings()->savePassCheck, 0u);
        // The same dialog is shown again: it must load the stored values and not keep the
        // abandoned ones.
        m_dlg->show();
        QCOMPARE(w<QLineEdit>("lineEditPrefix")->text(), QStringLiteral("Pic"));
        QVERIFY(!box("checkBox_Pass")->isChecked());
        QCOMPARE(w<QComboBox>("cbNameFormat")->currentIndex(), 0);
    }

    void worstGradeRoundTrip()
    {
        m_cfg->get()->editImageSave()->worstGrade = 'C';
        m_cfg->get()->editImageSave()->saveGradeCheck = 1;
        // Loads the edited values into the widgets, which were filled before the change.
        m_dlg->restoreConfig();
        QCOMPARE(w<QComboBox>("comboBox_grade")->currentText(), QStringLiteral("<=C"));
        QVERIFY(w<QComboBox>("comboBox_grade")->isEnabled());
        // Changed behind the dialog's back, so the 'C' found after OK can only come from the list.
        m_cfg->get()->editImageSave()->worstGrade = 'A';
        clickOk();
        QCOMPARE(restarted()->imageSaveSettings()->worstGrade, 'C');
    }

    void snapshotLocationChangeIsShown()
    {
        m_cfg->get()->editImageSave()->imageSavePath = "/data/snaps/";
        // The open dialog follows the signal at once, without being shown again.
        emit m_cfg->get()->signalSaveLocationChanged();
        QCOMPARE(w<QLineEdit>("lineEditLocation")->text(), QStringLiteral("/data/snaps/"));
    }

    void unwritableConfigurationIsReported()
    {
        // A folder in place of the user configuration file cannot be written over.
        const QString file = m_cfg->get()->userConfigPath;
        QFile::remove(file);
        // With a folder at that path, opening it as a file for writing fails.
        QVERIFY(QDir().mkpath(file));
        MessageRecorder rec;
        QSignalSpy changed(m_cfg->get(), &CConfiguration::signalSaveConfigChanged);
        w<QLineEdit>("lineEditPrefix")->setText("New");
        clickOk();
        QCOMPARE(rec.texts(), QStringList{"Save Config failed."});
        QCOMPARE(rec.boxes[0].icon, 3);
        QCOMPARE(rec.boxes[0].parent, m_dlg.get());
        // Only the file is missing: the new values stay in force in memory, the change is
        // announced once, and the dialog closes after the message.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_cfg->get()->imageSaveSettings()->imageSavePrefix, QStringLiteral("New"));
        QVERIFY(!m_dlg->isVisible());
        // Frees the path again before cleanup() drops the configuration.
        QDir(file).removeRecursively();
    }

    void setDeviceKeepsOnlyNonEmpty()
    {
        // An empty pointer is a valid argument and leaves device() empty.
        m_dlg->setDevice(CRvDevicePtr());
        QVERIFY(!m_dlg->device());
    }
};

QTEST_MAIN(TestSettingDlg)
#include "tst_settingdlg.moc"
