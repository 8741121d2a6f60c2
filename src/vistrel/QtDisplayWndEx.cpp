/*
 * Joins a Qt widget to the display thread that renders into its video surface. The outer widget
 * builds the layout and forwards frames, overlay drawing and view commands; the inner object runs
 * the thread and connects its signals to the widgets. A frame passes from the outer widget into
 * the thread's queue and, once rendered, is kept as the last frame. Mouse events read that frame's
 * pixels and code results into one status record, which is sent out by signal. For a new image
 * size the display thread waits until onUpdateSize has answered, so the receiving thread must keep
 * its event loop running.
 */
#include "QtDisplayWndEx.h"

#include "FrameChunkData.h"
#include "Pellor.h"
#include "QtDisplayWndImplEx.h"
#include "ViewWidgets.h"

#include <QLabel>
#include <QMutexLocker>
#include <QVBoxLayout>

#include <cmath>

// ------------------------------------------------------------- CQtDisplayWndEx

CQtDisplayWndEx::CQtDisplayWndEx(QWidget* parent) : QWidget(parent), m_pUi(new CWidgetDisplayWndCtrl)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CQtDisplayWndEx"));
    resize(400, 300);
    setStyleSheet(QString());
    setWindowTitle(tr("CWidgetDisplayWndCtrl"));
    m_pUi->verticalLayout = new QVBoxLayout(this);
    m_pUi->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_pUi->verticalLayout->setSpacing(0);
    m_pUi->verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_pUi->label_Pixmap = new QLabel(this);
    m_pUi->label_Pixmap->setObjectName(QStringLiteral("label_Pixmap"));
    m_pUi->verticalLayout->addWidget(m_pUi->label_Pixmap);
    m_pUi->m_pBigVideo = new BigVideoWidget(this);
    m_pUi->m_pBigVideo->setObjectName(QStringLiteral("m_pBigVideo"));
    m_pUi->m_pBigVideo->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_pUi->verticalLayout->addWidget(m_pUi->m_pBigVideo);
    // A hidden widget takes no room in a Qt layout, so the video view fills the window.
    m_pUi->label_Pixmap->hide();

    // Comes after the widgets, because this constructor takes the surface handle from the video
    // view and starts the thread.
    m_pImpl = new CQtDisplayWndImplEx(this, m_pUi);
    connect(m_pImpl, &CQtDisplayWndImplEx::signalDispStatusChanged, this, &CQtDisplayWndEx::signalDispStatusChanged);
}

CQtDisplayWndEx::~CQtDisplayWndEx()
{
    // Goes before m_pUi, since its destructor waits for the display thread to end and still holds
    // the m_pUi pointer.
    delete m_pImpl;
    m_pImpl = nullptr;
    delete m_pUi;
    m_pUi = nullptr;
}

// False means a null frame, a frame of exactly 2 by 2 pixels, or a full queue; only the full queue
// raises the thread's refused count.
bool CQtDisplayWndEx::displayImage(CQtHybridFramePtr frame)
{
    if (!m_pImpl || !frame)
        return false;
    if (frame->getConvertedWidth() == 2 && frame->getConvertedHeight() == 2)
        return false;
    return m_pImpl->displayThread().addFrame(frame);
}

// Returns -1 for a frame that is not taken, 0 for one added and 1 for one that replaced the newest
// waiting frame. The thread clamps depth to 1..8, so 0 acts as 1 and 20 as 8.
int CQtDisplayWndEx::displayNewest(const CQtHybridFramePtr& frame, int depth)
{
    if (!m_pImpl || !frame)
        return -1;
    if (frame->getConvertedWidth() == 2 && frame->getConvertedHeight() == 2)
        return -1;
    return m_pImpl->displayThread().addNewestFrame(frame, depth);
}

void CQtDisplayWndEx::setDrawCallback(DisplayDrawCallback callback, void* pUser)
{
    if (m_pImpl)
        m_pImpl->displayThread().setDrawCallback(callback, pUser);
}

void CQtDisplayWndEx::drawLineOverlay(void* hWnd, void* hDC, int x0, int y0, int x1, int y1, QColor color)
{
    if (m_pImpl)
        m_pImpl->displayThread().drawLine(hWnd, hDC, x0, y0, x1, y1, color);
}

void CQtDisplayWndEx::drawFrameRectOverlay(void* hWnd, void* hDC, int x, int y, int width, int height, QColor color)
{
    if (m_pImpl)
        m_pImpl->displayThread().drawFrameRect(hWnd, hDC, x, y, width, height, color);
}

void CQtDisplayWndEx::drawEllipseOverlay(void* hWnd, void* hDC, int left, int top, int right, int bottom, QColor color)
{
    if (m_pImpl)
        m_pImpl->displayThread().drawEllipse(hWnd, hDC, left, top, right, bottom, color);
}

void CQtDisplayWndEx::drawTextOverlay(void* hWnd, void* hDC, int x, int y, const char* text, QColor color)
{
    if (m_pImpl)
        m_pImpl->displayThread().drawText(hWnd, hDC, x, y, text, color);
}

// Takes the thread's render lock and so may wait for a render in progress, unlike the four overlay
// calls above.
void CQtDisplayWndEx::setTextSize(int size)
{
    if (m_pImpl)
        m_pImpl->displayThread().setTextSize(size);
}

int CQtDisplayWndEx::getTextSize() { return m_pImpl ? m_pImpl->displayThread().getTextSize() : 0; }

void CQtDisplayWndEx::SetLineWidth(int width)
{
    if (m_pImpl)
        m_pImpl->displayThread().setLineWidth(width);
}

void CQtDisplayWndEx::clearDispWnd()
{
    // Sent as a signal, so a call from another thread is queued and onClearDispWnd touches the
    // view in the thread that owns it.
    if (m_pImpl)
        emit m_pImpl->signalClearDispWnd();
}

// Unlike clearDispWnd, this and the zoom commands call the view directly, so they belong on the
// GUI thread.
void CQtDisplayWndEx::center()
{
    if (m_pImpl)
        m_pUi->m_pBigVideo->center();
}

void CQtDisplayWndEx::zoom100()
{
    if (m_pImpl)
        m_pUi->m_pBigVideo->zoom100();
}

void CQtDisplayWndEx::zoomFit()
{
    if (m_pImpl)
        m_pUi->m_pBigVideo->zoomFit();
}

void CQtDisplayWndEx::zoomIn()
{
    if (m_pImpl)
        m_pUi->m_pBigVideo->zoomIn();
}

void CQtDisplayWndEx::zoomOut()
{
    if (m_pImpl)
        m_pUi->m_pBigVideo->zoomOut();
}

void CQtDisplayWndEx::setRightMouseMenu(bool enabled)
{
    // Changes the inner video widget only; the big view keeps the policy set in the constructor.
    if (m_pImpl)
        m_pUi->m_pBigVideo->videoWidget()->setContextMenuPolicy(enabled ? Qt::DefaultContextMenu
                                                                         : Qt::NoContextMenu);
}

void CQtDisplayWndEx::setDragEnabled(bool enabled)
{
    if (m_pImpl)
        m_pUi->m_pBigVideo->videoWidget()->setDragEnabled(enabled);
}

void CQtDisplayWndEx::retranslateUi()
{
    if (m_pImpl)
        m_pUi->m_pBigVideo->videoWidget()->retranslateUi();
}

Vistrel::Vistrel() = default;
Vistrel::~Vistrel() = default;
Vistrel& Vistrel::operator=(const Vistrel&) = default;

// --------------------------------------------------------- CQtDisplayWndImplEx

CQtDisplayWndImplEx::CQtDisplayWndImplEx(CQtDisplayWndEx* owner, CWidgetDisplayWndCtrl* ui)
    : QObject(nullptr), m_owner(owner), m_pUi(ui)
{
    connect(&m_thread, &DisplayThread::signalNewFrameDisplayed, this, &CQtDisplayWndImplEx::onNewFrameDisplayed);
    // Connected after the slot above: queued calls to one thread arrive in order, so m_lastFrame
    // is already updated when the owner's listeners are told.
    connect(&m_thread, &DisplayThread::signalNewFrameDisplayed, owner, &CQtDisplayWndEx::signalNewFrameDisplayed);
    connect(&m_thread, &DisplayThread::signalDispWndEmpty, this, &CQtDisplayWndImplEx::onDispWndEmpty);
    connect(&m_thread, &DisplayThread::signalUpdateSize, this, &CQtDisplayWndImplEx::onUpdateSize);

    VideoWidget* video = m_pUi->m_pBigVideo->videoWidget();
    // Must be set before start(), because run() opens the renderer on this handle.
    m_thread.setWindowHandle(video->displayWidget()->surfaceHandle());
    m_thread.start(QThread::InheritPriority);

    connect(video, &VideoWidget::signalDisplayRectChanged, this, &CQtDisplayWndImplEx::onDisplayRectChanged);
    connect(video, &VideoWidget::signalVideoRepaint, this, &CQtDisplayWndImplEx::onRepaintDisplayWidget);
    connect(video, &VideoWidget::signalMousePoint, this, &CQtDisplayWndImplEx::onMouseMovePoint);
    connect(video, &VideoWidget::signalMouseOutOfImage, this, &CQtDisplayWndImplEx::onMouseOutOfImage);
    connect(video, &VideoWidget::zoomPercentChanged, this, &CQtDisplayWndImplEx::onZoomPercentChanged);
    // The receiver is the QThread object, which lives in the thread that created it, so show and
    // hide run there and not in run(). They just set a flag under its own mutex.
    connect(video, &VideoWidget::signalShowEvent, &m_thread, &DisplayThread::onShowEvent, Qt::DirectConnection);
    connect(video, &VideoWidget::signalHideEvent, &m_thread, &DisplayThread::onHideEvent);
    connect(video, &VideoWidget::signalMousePressed, this, &CQtDisplayWndImplEx::onMousePressedPoint);
    connect(video, &VideoWidget::signalMouseReleased, this, &CQtDisplayWndImplEx::onMouseReleasedPoint);
    connect(video, &VideoWidget::signalZoomedIn, this, &CQtDisplayWndImplEx::onZoomedIn);
    connect(this, &CQtDisplayWndImplEx::signalClearDispWnd, this, &CQtDisplayWndImplEx::onClearDispWnd);
}

CQtDisplayWndImplEx::~CQtDisplayWndImplEx()
{
    // Cut before the stop, so that nothing reported while stopDisplay closes the renderer changes
    // the menu of a view being destroyed.
    disconnect(&m_thread, &DisplayThread::signalDispWndEmpty, this, &CQtDisplayWndImplEx::onDispWndEmpty);
    // Blocks until run() returns. The size handshake also tests m_running, so a display thread
    // waiting for an acknowledgement gives up instead of holding this wait for ever.
    m_thread.stopDisplay();
}

CQtHybridFramePtr CQtDisplayWndImplEx::lastFrame()
{
    QMutexLocker lock(&m_frameMutex);
    return m_lastFrame;
}

void CQtDisplayWndImplEx::onNewFrameDisplayed()
{
    {
        QMutexLocker lock(&m_frameMutex);
        // The signal is queued, so this may already be a later frame than the one that raised it.
        m_lastFrame = m_thread.currentFrame();
    }
    // The picture can change under a resting cursor, so the reading is repeated at the last known
    // position.
    if (!m_outside)
        readOut(m_lastScreen, m_lastPos, m_lastSize);
}

void CQtDisplayWndImplEx::onDispWndEmpty(bool bFlag) { bigVideo()->setMenuState(bFlag ? 4 : 5); }

void CQtDisplayWndImplEx::onUpdateSize(quint32 width, quint32 height)
{
    m_record.nWidth = int32_t(width);
    m_record.nHeight = int32_t(height);
    bigVideo()->setImageSize(QSize(int(width), int(height)));
    // Comes last: the display thread polls this flag and goes on to render at the new size, which
    // the view must know by then.
    m_thread.sizeAcknowledged();
}

// Reads the rectangle back from the big view, the same source readOut uses to map the cursor.
void CQtDisplayWndImplEx::onDisplayRectChanged(QRect) { m_thread.setDisplayRect(bigVideo()->displayRect()); }

void CQtDisplayWndImplEx::onRepaintDisplayWidget() { m_thread.redraw(); }

void CQtDisplayWndImplEx::onMouseMovePoint(const QPoint& screen, const QPoint& pos, const QSize& size)
{
    readOut(screen, pos, size);
}

void CQtDisplayWndImplEx::onMouseOutOfImage(const QPoint& screen, const QPoint& pos, const QSize& size, bool outside)
{
    m_lastScreen = screen;
    m_lastPos = pos;
    m_lastSize = size;
    // While this is set, new frames no longer refresh the reading.
    m_outside = outside;
    if (!outside) {
        readOut(screen, pos, size);
    } else {
        // The pixel, colour and code fields keep their last values, so listeners must look at
        // bOutside first.
        m_record.bOutside = true;
        emit signalDispStatusChanged(m_record);
    }
}

void CQtDisplayWndImplEx::onMousePressedPoint(const QPoint& screen, const QPoint& pos, const QSize& size,
                                              const Qt::MouseButton& button)
{
    m_lastScreen = screen;
    m_lastPos = pos;
    m_lastSize = size;
    // A button other than left or right is reported as 0, the same as no button.
    m_record.nButton = button == Qt::RightButton ? 2 : button == Qt::LeftButton ? 1 : 0;
    readOut(screen, pos, size);
}

void CQtDisplayWndImplEx::onMouseReleasedPoint(const QPoint& screen, const QPoint& pos, const QSize& size,
                                               const Qt::MouseButton&)
{
    m_lastScreen = screen;
    m_lastPos = pos;
    m_lastSize = size;
    // Any release clears the state: with left and right held, letting go of right reports 0
    // although left is still down.
    m_record.nButton = 0;
    readOut(screen, pos, size);
}

void CQtDisplayWndImplEx::onZoomPercentChanged(float zoomPercent)
{
    m_record.fZoomPercent = zoomPercent;
    m_record.bOutside = m_outside;
    // Sends the pixel values of the last reading, as no new one is made here.
    emit signalDispStatusChanged(m_record);
}

// Sends nothing itself; the value goes out with the next status signal.
void CQtDisplayWndImplEx::onZoomedIn(bool zoomedIn) { m_record.bZoomedIn = zoomedIn; }

void CQtDisplayWndImplEx::onClearDispWnd()
{
    bigVideo()->setImageSize(QSize(-1, -1));
    // Also zeroes the thread's remembered size, so the next visible frame of nonzero size
    // announces it again and onUpdateSize replaces the invalid size set above.
    m_thread.clearDisplay();
}

// Maps the cursor to an image pixel, reads its colour, looks for a code under it and emits the
// record once at the end. An early return leaves the record as it was and emits nothing; only the
// remembered position has changed.
void CQtDisplayWndImplEx::readOut(const QPoint& screen, const QPoint& pos, const QSize& size)
{
    m_lastScreen = screen;
    m_lastPos = pos;
    m_lastSize = size;
    const CQtHybridFramePtr frame = lastFrame();
    if (!frame)
        return;
    const uint32_t W = frame->getConvertedWidth();
    const uint32_t H = frame->getConvertedHeight();
    const uint32_t dataSize = frame->getConvertedDataSize();
    if (W == 0 || H == 0 || dataSize == 0) {
        LogPrint(0, "Vistrel/QtDisplayWndEx", __LINE__, "CQtDisplayWndImplEx::onMouseMovePoint",
                 "sptrFrame is invalid. frameWidth = %d, frameHeight = %d, nDataSize = %d", int(W), int(H),
                 int(dataSize));
        return;
    }
    // A surface of no size (hidden, or a report before the first layout) has no pixel under the cursor.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // Taken from the data size, so padding at the row ends is counted: 48 bytes in 4 rows give 12
    // per row, even if the image is 10 pixels wide.
    const uint64_t stride = dataSize / H;
    const QRect d = bigVideo()->displayRect();
    // QRect::right() is left + width - 1, hence the + 1: left 100 and right 499 give 400 columns.
    const int cw = d.right() - d.left() + 1;
    const int ch = d.bottom() - d.top() + 1;
    // Scales the surface position to the visible part of the image. With 400 columns from 100 on,
    // x = 200 on a surface 800 wide gives 400 * 200 / 800 + 100 = 200.
    int64_t column = cw == 1 ? d.left() : int64_t(float(cw) * float(pos.x()) / float(size.width()) + float(d.left()));
    int64_t row = ch == 1 ? d.top() : int64_t(float(ch) * float(pos.y()) / float(size.height()) + float(d.top()));
    // A cursor on the far edge maps one past the last pixel: x = 640 on a 640 wide surface showing
    // all 640 columns gives 640, which becomes 639.
    if (column >= int64_t(W))
        column = int64_t(W) - 1;
    if (column < 0)
        column = 0;
    if (row >= int64_t(H))
        row = int64_t(H) - 1;
    if (row < 0)
        row = 0;
    const unsigned char* data = frame->getConvertedData();
    if (!data)
        return;
    int grey, red, green, blue;
    // This type is read as one byte per pixel, any other as three bytes in the order blue, green,
    // red.
    if (uint32_t(frame->getConvertedPixelType()) == 0x01080001u) {
        if (uint64_t(row) * stride + uint64_t(column) >= dataSize)
            return;
        grey = red = green = blue = data[uint64_t(row) * stride + uint64_t(column)];
    } else {
        const uint64_t at = uint64_t(row) * stride + 3 * uint64_t(column);
        // Tests the last of the three bytes, so a short buffer is not read past its end.
        if (at + 2 >= dataSize)
            return;
        blue = data[at];
        green = data[at + 1];
        red = data[at + 2];
        // The weights add up to 32 and the shift divides by 32, so the result stays within 0..255.
        // Blue 10, green 20, red 30 give 700 >> 5 = 21.
        grey = (5 * blue + 16 * green + 11 * red) >> 5;
    }
    m_record.bOutside = m_outside;
    m_record.nImageX = int32_t(column);
    m_record.nImageY = int32_t(row);
    m_record.nCursorX = screen.x();
    m_record.nCursorY = screen.y();
    m_record.nGrey = grey;
    m_record.nRed = red;
    m_record.nGreen = green;
    m_record.nBlue = blue;
    m_record.nWidth = int32_t(W);
    m_record.nHeight = int32_t(H);
    // Cleared at each reading, so a code the cursor has left does not stay in the record.
    m_record.polygon = QPolygonF();
    m_record.strPpm = QString();
    m_record.strText = QString();

    // Hit test on the code corners of the frame's result record, when it has one.
    const auto* rec = static_cast<const CFrameChunkData*>(frame->getUserData());
    if (rec && rec->m_imageScale.m_inWidth > 0) {
        // Scales the pixel up to the input image, where the corners are compared. An input width
        // of 2560 and W = 640 give k = 4, so pixel (100, 50) is tested as (400, 200). W is not
        // zero here.
        const int k = rec->m_imageScale.m_inWidth / int(W);
        const QPointF probe(double(k) * double(column), double(k) * double(row));
        const SCodeResult* hit = nullptr;
        QPolygonF hitPolygon;
        // Bar codes are searched before QR codes and the first hit wins where outlines overlap.
        for (const std::vector<SCodeResult>* set : {&rec->m_barCode.m_codeResults, &rec->m_qrCode.m_codeResults}) {
            for (const SCodeResult& code : *set) {
                if (code.corners.size() != 4)
                    continue;
                QPolygonF polygon;
                for (const SChunkPoint& p : code.corners)
                    polygon << QPointF(p.x, p.y);
                if (polygon.containsPoint(probe, Qt::WindingFill)) {
                    hit = &code;
                    hitPolygon = polygon;
                    break;
                }
            }
            // The break above leaves just the inner loop; this one keeps the second set from
            // replacing the hit.
            if (hit)
                break;
        }
        if (hit) {
            m_record.polygon = hitPolygon;
            // The length is passed, so text with a zero byte inside is not cut short.
            m_record.strText = QString::fromUtf8(hit->codeData.data(), int(hit->codeData.size()));
            m_record.strPpm = QString::number(hit->ppm, 'f', 2);
        }
    }
    emit signalDispStatusChanged(m_record);
}
