// The picture viewer of the history: loading, the folder and "Save Copy".
#include "HistoryFixture.h"
#include "Screens.h"
#include "SimReaders.h"

#include "UIComponent/RegionEdit/DrawableImageView.h"
#include "UnitHistoryWidget/ImageShowDlg.h"
#include "Utils/ChildProcess.h"

#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace historytest;

// Receives what the program hands to the desktop's opener.
struct UrlRecorder {
    QList<QUrl> urls;
    // The installed lambda holds this object's address, so a recorder must stay where it was
    // built, as a copy would not receive the calls. Returning true reports the address as opened.
    UrlRecorder()
    {
        tavrin::setUrlOpener([this](const QUrl& url) {
            urls << url;
            return true;
        });
    }
    // The opener is global and would otherwise write into a destroyed list on the next call.
    ~UrlRecorder() { tavrin::setUrlOpener(nullptr); }
};

// Each test draws its pictures into a fresh temporary folder, loads them into a CImageShowDlg and
// checks the dialog's state or what its buttons do. Desktop and file dialog are replaced by
// UrlRecorder and RecordingAnswerer, so no test waits for a user.
class TestImageShow : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    // Draws a filled picture with a black frame 8 pixels inside the edge and returns its path, or
    // an empty string when saving fails. The suffix of the name selects the file format.
    QString picture(const QString& name, QSize size, QColor colour)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 3));
        p.drawRect(img.rect().adjusted(8, 8, -8, -8));
        // The painter must let go of the image before it is saved, as it would otherwise stay
        // active until the function returns.
        p.end();
        const QString path = m_dir->path() + "/" + name;
        return img.save(path) ? path : QString();
    }

private slots:
    void initTestCase() { applySkin(); }
    // QtTest calls this before every test function and every data row, so the file written by one
    // saveCopy row is gone in the next.
    void init() { m_dir.reset(new QTemporaryDir); }
    void cleanup() { m_dir.reset(); }

    void secondImageReplacesFirstAndClearsShapes()
    {
        CImageShowDlg dlg("Picture");
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QString("Picture"));
        const QString a = picture("a.png", QSize(320, 200), QColor(0xdd, 0xee, 0xff));
        const QString b = picture("b.jpeg", QSize(640, 480), QColor(0xff, 0xee, 0xcc));
        QVERIFY(dlg.loadImage(a));
        QCOMPARE(dlg.image().size(), QSize(320, 200));
        // A shape with a real width has to exist first, otherwise the empty rectangle after the
        // second load would prove nothing.
        dlg.imageView()->setDrawMode(1);
        dlg.imageView()->maximizeShape();
        QVERIFY(dlg.imageView()->shapeRect().width() > 0);
        QVERIFY(dlg.loadImage(b));
        QCOMPARE(dlg.image().size(), QSize(640, 480));
        QCOMPARE(dlg.imageView()->shapeRect(), QRectF(0, 0, 0, 0));
        QCOMPARE(dlg.imagePath(), b);
        testsupport::saveScreen(&dlg, "imageshow_viewer");
    }

    void unreadableImageKeepsTheView()
    {
        CImageShowDlg dlg("Picture");
        const QString a = picture("a.png", QSize(32, 20), Qt::white);
        QVERIFY(dlg.loadImage(a));
        const QString broken = m_dir->path() + "/broken.png";
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a picture") > 0);
        // Closing flushes the text to disk, so the loader meets a file with content that is no
        // picture, unlike the missing file tried next.
        f.close();
        QVERIFY(!dlg.loadImage(broken));
        QVERIFY(!dlg.loadImage(m_dir->path() + "/missing.png"));
        QCOMPARE(dlg.image().size(), QSize(32, 20));
        QCOMPARE(dlg.imagePath(), m_dir->path() + "/missing.png"); // remembered even so
    }

    void fileDirectoryOpensTheFolder()
    {
        UrlRecorder rec;
        CImageShowDlg dlg("Picture");
        const QString a = picture("a.png", QSize(32, 20), Qt::white);
        QVERIFY(dlg.loadImage(a));
        dlg.findChild<QPushButton*>("fileDirBtn")->click();
        // Comparing the whole list also proves that the opener was called once, with the folder
        // and not the picture's path.
        QCOMPARE(rec.urls, QList<QUrl>{QUrl::fromLocalFile(m_dir->path())});
    }

    void saveCopy_data()
    {
        // An empty target stands for a cancelled dialog. "exists" creates the target beforehand,
        // "copied" expects the source's bytes in it, and "failed" expects no file and one more
        // dialog.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<bool>("failed");
        QTest::newRow("new name") << "copy.jpeg" << false << true << false;
        // The file dialog asked before an existing file is chosen: it is replaced whole.
        QTest::newRow("existing file replaced") << "old.jpeg" << true << true << false;
        // Nothing creates the subfolder "missing", so the target cannot be written.
        QTest::newRow("folder missing") << "missing/copy.jpeg" << false << false << true;
        QTest::newRow("cancelled") << "" << false << false << false;
    }
    void saveCopy()
    {
        QFETCH(QString, target);
        QFETCH(bool, exists);
        QFETCH(bool, copied);
        QFETCH(bool, failed);
        const QString source = picture("shot.jpeg", QSize(64, 48), Qt::white);
        const QString targetPath = target.isEmpty() ? QString() : m_dir->path() + "/" + target;
        if (exists) {
            QFile f(targetPath);
            // The 7 is the length of "keep me", so a short write fails here. The file closes at
            // the end of this block, before the dialog copies over it.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("keep me") == 7);
        }
        CImageShowDlg dlg("Picture");
        QVERIFY(dlg.loadImage(source));
        QStringList filters;
        QString folder;
        QStringList boxes;
        // Called for each dialog that opens; the return value is the dialog's result. The enum
        // values are cast to int because all returns of a lambda without a declared type must
        // agree with the plain 0 below.
        testsupport::RecordingAnswerer answerer([&](QDialog* d) {
            if (auto* fd = qobject_cast<QFileDialog*>(d)) {
                filters = fd->nameFilters();
                folder = fd->directory().absolutePath();
                if (targetPath.isEmpty())
                    return int(QDialog::Rejected);
                // Selecting an absolute path can move the dialog to another folder, so the
                // starting folder is read before this.
                fd->selectFile(targetPath);
                return int(QDialog::Accepted);
            }
            boxes << d->windowTitle();
            return 0;
        });
        dlg.findChild<QPushButton*>("saveCopyBtn")->click();
        QCOMPARE(filters, QStringList{"Config Files (*.jpeg)"});
        // The dialog has to start in the folder of the loaded picture.
        QCOMPARE(folder, QDir(m_dir->path()).absolutePath());
        if (copied)
            QCOMPARE(readFile(targetPath), readFile(source));
        if (failed)
            QVERIFY(!QFile::exists(targetPath));
        // A failed copy is reported once; a cancel or a success shows nothing.
        QCOMPARE(answerer.count(), 1 + (failed ? 1 : 0));
    }
};

QTEST_MAIN(TestImageShow)
#include "tst_imageshow.moc"
