// Frames with result records, and a display surface whose composed picture the
// tests read back, for the video-pane tests.
#pragma once

#include "UnitVideoDisplay/DisplayLayer.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"

#include "FrameChunkData.h"
#include "FrameInfo.h"
#include "QtDisplayWndEx.h"
#include "QtHybridFrame.h"
#include "ViewWidgets.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <vector>

namespace videotest {

inline CQtHybridFramePtr greyFrame(int w, int h, uint8_t v = 90)
{
    std::vector<uint8_t> p(size_t(w) * size_t(h), v);
    SFrameInfo f;
    f.pData = p.data();
    f.nDataSize = uint32_t(p.size());
    f.nWidth = f.nWidthReg = uint32_t(w);
    f.nHeight = f.nHeightReg = uint32_t(h);
    f.nPixelType = PixelFormat::Mono8;
    return CQtHybridFramePtr(new CQtHybridFrame(f));
}

inline void releaseRecord(void* data) { delete static_cast<CFrameChunkData*>(data); }

inline CQtHybridFramePtr withRecord(CQtHybridFramePtr frame, CFrameChunkData* record)
{
    frame->setUserData(record, &releaseRecord);
    return frame;
}

// A record whose input and output sizes are given.
inline CFrameChunkData* record(int inW, int inH, int outW, int outH)
{
    auto* r = new CFrameChunkData;
    r->m_imageScale.m_inWidth = inW;
    r->m_imageScale.m_inHeight = inH;
    r->m_imageScale.m_outWidth = outW;
    r->m_imageScale.m_outHeight = outH;
    return r;
}

inline std::vector<SChunkPoint> square(int x, int y, int s) { return {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}; }

inline void addCode(CChunkDataBarCode& set, const std::string& text, std::vector<SChunkPoint> corners)
{
    SCodeResult c;
    c.codeData = text;
    c.corners = std::move(corners);
    set.m_codeResults.push_back(c);
    set.m_codeNum = int32_t(set.m_codeResults.size());
}

inline void drawThroughAdapter(void* w, void* dc, void* user, CQtHybridFramePtr frame)
{
    if (user)
        static_cast<CDisplayLayerAdapter*>(user)->draw(w, dc, frame);
}

// A shown display surface with an adapter registered as its draw callback.
struct Surface {
    // The adapter outlives the form: the form's display thread draws through it until
    // the form is gone.
    CDisplayLayerAdapter adapter;
    CVideoDisplayForm form;

    explicit Surface(QSize size = QSize(480, 400))
    {
        form.resize(size);
        form.showBackground(false);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qWarning("the display surface was not exposed");
        adapter.setDisplayForm(&form);
        form.displayWindow()->setDrawCallback(&drawThroughAdapter, &adapter);
    }
    DisplayWidget* widget() const { return form.displayWindow()->bigVideoWidget()->videoWidget()->displayWidget(); }
    VideoWidget* video() const { return form.displayWindow()->bigVideoWidget()->videoWidget(); }

    // Shows the frame and returns the composed picture of the surface.
    QImage render(const CQtHybridFramePtr& frame)
    {
        QSignalSpy shown(form.displayWindow(), &CQtDisplayWndEx::signalNewFrameDisplayed);
        if (!form.displayWindow()->displayImage(frame))
            return QImage();
        if (!shown.wait(5000) && shown.isEmpty())
            return QImage();
        QTest::qWait(30);
        return widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Where a shown-image pixel lands on the surface.
    QPoint toWidget(QPoint image) const
    {
        const QRect d = video()->displayRect();
        const QSize s = widget()->size();
        return QPoint(int((qint64(image.x()) - d.left()) * s.width() / d.width()),
                      int((qint64(image.y()) - d.top()) * s.height() / d.height()));
    }
};

// Pixels of exactly `colour` within `radius` of `at`.
inline int countNear(const QImage& img, QPoint at, QRgb colour, int radius = 3)
{
    int n = 0;
    for (int y = at.y() - radius; y <= at.y() + radius; ++y)
        for (int x = at.x() - radius; x <= at.x() + radius; ++x)
            if (img.rect().contains(x, y) && (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

inline int countAll(const QImage& img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

} // namespace videotest

namespace videotest {

// The program's style sheet with its pictures found in the build's program folder.
inline void applyProgramStyle()
{
    QFile file(QStringLiteral(TAVRIN_PROGRAM_DIR "/Skins/Default/style.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString sheet = QString::fromUtf8(file.readAll());
    sheet.replace(QStringLiteral("url(Skins/"), QStringLiteral("url(" TAVRIN_PROGRAM_DIR "/Skins/"));
    qApp->setStyleSheet(sheet);
}

} // namespace videotest

#ifdef VIDEOTEST_WITH_READERS
#include "LogicProcessor/Acquisition/RvMessage.h"
#include "Ostrakam/Simulator.h"

namespace videotest {

inline CRvMessagePtr message(EN_MESSAGE_TYPE type, const CRvDevicePtr& device)
{
    return CRvMessagePtr(new CRvMessage(type, device));
}

// Writes of the named features, in order, from a simulated reader's write log.
inline QStringList writesOf(const Corvan::GenICam::Sim::CSimulatedCameraPtr& cam, const QStringList& names)
{
    QStringList out;
    for (const auto& line : cam->writeLog()) {
        const QString l = QString::fromStdString(line);
        if (names.contains(l.section('=', 0, 0)))
            out << l;
    }
    return out;
}

} // namespace videotest
#endif
