// Preloaded into Tavrin by bench_gige_viewer (LD_PRELOAD): on the GUI thread it waits
// for the painted main window and the GigE camera in the device list, presses "Connect
// all" as a user does (the connected camera's pane starts its stream), and counts that
// pane as bench_e2e16's probe does: frames its display thread handed to the painting
// widget and that widget's paint events; frames shown are the smaller of the two over a
// window. With a picture size asked (GIGE_VIEWER_SIZE "picture:WxH") the main window is
// resized until that widget has it, as the viewer's probe does for the viewer, and the
// counts are marked live after that. The counts go to the bench's shared file
// (ViewerCounts.h); the bench does the timing, CPU and memory from outside, as for the viewer.
#include "ViewerCounts.h"

#include "UnitVideoDisplay/MultiVideoForm.h"
#include "UnitVideoDisplay/VideoDisplayForm.h"
#include "UnitVideoDisplay/VideoForm.h"
#include "UnitVideoDisplay/VideoManagerForm.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "LogicProcessor/Acquisition/RvDevice.h"

#include "DisplayThread.h"
#include "QtDisplayWndEx.h"
#include "QtDisplayWndImplEx.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using gigeviewer::SCounts;

class Probe : public QObject {
public:
    explicit Probe(SCounts* counts) : m_counts(counts)
    {
        const QByteArray size = qgetenv(gigeviewer::kSizeEnv);
        if (size.startsWith("picture:"))
            std::sscanf(size.constData() + 8, "%dx%d", &m_wantW, &m_wantH);
        m_step.setInterval(100);
        connect(&m_step, &QTimer::timeout, this, [this] { step(); });
        m_step.start();
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == m_surface.data())
            ++m_counts->paints;
        return false;
    }

private:
    bool windowShown() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("MainWindow") && w->isVisible())
                return true;
        return false;
    }

    QAbstractButton* connectAll() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = w->findChild<QAbstractButton*>(QStringLiteral("btnConnectAll")))
                return b;
        return nullptr;
    }

    // The first pane bound to a device: its display thread and painting widget.
    bool watchPane()
    {
        CMultiVideoForm* grid = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* area = w->findChild<CVideoManagerForm*>())
                grid = area->ui()->videoGridForm;
        for (int p = 0; grid && p < 16; ++p) {
            CVideoForm* pane = grid->pane(p);
            if (!pane || pane->isFree() || !pane->displayForm())
                continue;
            CQtDisplayWndEx* window = pane->displayForm()->displayWindow();
            QWidget* surface = nullptr;
            for (QWidget* child : window->findChildren<QWidget*>())
                if (child->inherits("DisplayWidget"))
                    surface = child;
            if (!surface)
                continue;
            SCounts* counts = m_counts;
            connect(&window->impl()->displayThread(), &DisplayThread::signalNewFrameDisplayed, this,
                    [counts] { ++counts->handed; }, Qt::DirectConnection);
            m_surface = surface;
            std::snprintf(m_counts->what, sizeof m_counts->what, "%s", surface->metaObject()->className());
            return true;
        }
        return false;
    }

    void step()
    {
        switch (m_phase) {
        case 0: {
            // "Connect all" opens the cameras that are free: their access is read first.
            QAbstractButton* button = connectAll();
            if (!windowShown() || !button || !button->isEnabled() ||
                CDeviceManager::instance()->getAccessibleDeviceCount() < 1)
                return;
            button->click();
            m_counts->state = gigeviewer::kCameraChosen;
            m_phase = 1;
            return;
        }
        case 1:
            if (watchPane())
                m_phase = 2;
            return;
        case 2: // the picture at the size asked: counted from here
            if (fitted()) {
                m_counts->state = gigeviewer::kPlaying;
                m_phase = 3;
            }
            [[fallthrough]];
        default:
            if (m_surface) {
                m_counts->width = uint64_t(m_surface->width());
                m_counts->height = uint64_t(m_surface->height());
            }
            return;
        }
    }

    // Resizes the main window until the painting widget has the size asked (a few tries,
    // each once the last one is laid out); true when it has it or the tries are used up.
    bool fitted()
    {
        if (m_wantW <= 0 || m_wantH <= 0 || !m_surface)
            return true;
        const QSize now = m_surface->size();
        if ((std::abs(now.width() - m_wantW) <= 1 && std::abs(now.height() - m_wantH) <= 1) || ++m_fitTries > 40)
            return true;
        if (now == m_lastSize && m_fitTries % 5 != 0)
            return false;
        m_lastSize = now;
        QWidget* window = m_surface->window();
        window->resize(std::max(1, window->width() + m_wantW - now.width()),
                       std::max(1, window->height() + m_wantH - now.height()));
        return false;
    }

    SCounts* m_counts;
    int m_wantW = 0, m_wantH = 0;
    int m_fitTries = 0;
    QSize m_lastSize;
    QTimer m_step;
    int m_phase = 0;
    QPointer<QWidget> m_surface;
};

void startProbe()
{
    const QByteArray path = qgetenv(gigeviewer::kCountsEnv);
    if (path.isEmpty())
        return;
    qunsetenv("LD_PRELOAD"); // not passed on to programs Tavrin starts
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    void* map = ::mmap(nullptr, sizeof(SCounts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return;
    auto* counts = static_cast<SCounts*>(map);
    // Made once the event loop runs: the program's own start-up comes first.
    QTimer::singleShot(0, qApp, [counts] { new Probe(counts); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
