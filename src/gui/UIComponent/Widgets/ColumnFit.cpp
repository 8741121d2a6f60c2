/*
 * Keeps a tree view's columns fitted to its viewport through a helper object that the view owns as
 * its child. A new viewport width refits at once, while model, font and style changes are gathered
 * into one deferred fit. A column resized by hand holds back the deferred fits until the width
 * next changes. Each fit measures the shown columns, picks the two sets of widths that bracket the
 * room, and shares the room out between them.
 */
#include "UIComponent/Widgets/ColumnFit.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QResizeEvent>
#include <QTimer>
#include <QTreeView>

namespace {

// Spends `room` between each column's floor and ceiling, in proportion to what each can give.
QVector<int> spread(const QVector<int>& floor, const QVector<int>& ceiling, int room)
{
    qint64 floorSum = 0, ceilingSum = 0;
    for (int i = 0; i < floor.size(); ++i) {
        floorSum += floor[i];
        ceilingSum += ceiling[i];
    }
    if (room >= ceilingSum)
        return ceiling;
    // Past this point the room lies strictly between the two sums, so the divisor below is
    // positive.
    if (room <= floorSum || ceilingSum == floorSum)
        return floor;
    // With floors 40 and 60, ceilings 100 and 80 and room 140, 40 of the 80 between the sums is
    // spent: the columns get 40 + 30 and 60 + 10. Division rounds down, so the widths may fall a
    // few pixels short of the room but do not exceed it.
    QVector<int> out(floor.size());
    for (int i = 0; i < floor.size(); ++i)
        out[i] = floor[i] + int(qint64(ceiling[i] - floor[i]) * (room - floorSum) / (ceilingSum - floorSum));
    return out;
}

class ColumnFitter : public QObject {
public:
    ColumnFitter(QTreeView* view, const QVector<int>& preferred, int yielding)
        : QObject(view), m_view(view), m_viewport(view->viewport()), m_preferred(preferred), m_yielding(yielding)
    {
        QHeaderView* header = view->header();
        view->installEventFilter(this);
        m_viewport->installEventFilter(this);
        // Besides the fitter, only the header itself resizes a section: the stretching last one.
        connect(header, &QHeaderView::sectionResized, this, [this](int logical) {
            QHeaderView* h = m_view->header();
            if (!m_applying && !(h->stretchLastSection() && h->visualIndex(logical) == lastVisible()))
                m_userSized = true;
        });
        // A double-click on a handle counts as the user's choice even when the width stays the
        // same and sectionResized is silent.
        connect(header, &QHeaderView::sectionHandleDoubleClicked, this, [this] { m_userSized = true; });
        // Only the model set at this moment is followed, so the view needs its model before the
        // fitter is made.
        if (QAbstractItemModel* model = view->model()) {
            connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::contentChanged);
            connect(model, &QAbstractItemModel::rowsRemoved, this, &ColumnFitter::contentChanged);
            connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::contentChanged);
            connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFitter::contentChanged);
            connect(model, &QAbstractItemModel::headerDataChanged, this, &ColumnFitter::contentChanged);
        }
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compared with the pointers kept: events still come while the view is destroyed,
        // when it may no longer be asked for its viewport.
        if (watched == m_viewport) {
            if (event->type() == QEvent::Resize) {
                auto* resize = static_cast<QResizeEvent*>(event);
                // A change of height alone keeps the widths the user chose.
                if (resize->size().width() != resize->oldSize().width()) {
                    m_userSized = false;
                    fit();
                }
            }
        } else if (watched == m_view) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Polish:
            case QEvent::FontChange:
            case QEvent::StyleChange:
                contentChanged();
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int lastVisible() const
    {
        const QHeaderView* h = m_view->header();
        for (int visual = h->count() - 1; visual >= 0; --visual)
            if (!h->isSectionHidden(h->logicalIndex(visual)))
                return visual;
        return -1;
    }

    // Rows and captions change in bursts (a table rebuilt row by row): fitted once after.
    void contentChanged()
    {
        if (m_pending)
            return;
        m_pending = true;
        // m_userSized is read when the timer fires, so a drag made in the meantime still wins.
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            if (!m_userSized)
                fit();
        });
    }

    void fit()
    {
        QHeaderView* header = m_view->header();
        const int room = m_viewport->width();
        if (room <= 0 || header->count() == 0)
            return;
        QVector<int> columns;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                columns << logical;
        }
        if (columns.isEmpty())
            return;
        // For each column caption <= yieldFirst <= whole <= preferred, so neighbouring lists can
        // serve spread as floor and ceiling.
        QVector<int> preferred, whole, caption, yieldFirst;
        for (int logical : columns) {
            const int want = logical < m_preferred.size() ? m_preferred[logical] : header->defaultSectionSize();
            const int captionNeeds = qMin(want, qMax(header->minimumSectionSize(), header->sectionSizeHint(logical)));
            // The cast is needed because QTreeView makes this method protected, while it is public
            // in QAbstractItemView.
            const int cellsNeed = static_cast<QAbstractItemView*>(m_view)->sizeHintForColumn(logical);
            preferred << want;
            whole << qMin(want, qMax(captionNeeds, cellsNeed));
            caption << captionNeeds;
            yieldFirst << (logical == m_yielding ? captionNeeds : whole.last());
        }
        const auto sum = [](const QVector<int>& v) {
            qint64 s = 0;
            for (int w : v)
                s += w;
            return s;
        };
        // Take preferred 200 and 100, whole 150 and 80, captions 60 and 50, the first column
        // yielding: room 260 falls in the first case (230 to 300), 200 in the second (140 to 230),
        // 120 in the third (110 to 140).
        QVector<int> widths;
        if (room >= sum(whole))
            widths = spread(whole, preferred, room);
        else if (room >= sum(yieldFirst))
            widths = spread(yieldFirst, whole, room);
        else
            widths = spread(caption, yieldFirst, room);
        // A stretching last section never gets narrower than the size it was last given: it
        // is given its share too.
        m_applying = true;
        for (int i = 0; i < columns.size(); ++i)
            if (header->sectionSize(columns[i]) != widths[i])
                header->resizeSection(columns[i], widths[i]);
        m_applying = false;
    }

    QTreeView* m_view;
    QWidget* m_viewport;
    const QVector<int> m_preferred;
    const int m_yielding;
    bool m_applying = false;
    bool m_pending = false;
    bool m_userSized = false;
};

} // namespace

namespace tavrin {

void fitColumnsToWidth(QTreeView* view, const QVector<int>& preferred, int yielding)
{
    // Each call adds a fitter that lives as long as the view, so one call per view is enough.
    if (view)
        new ColumnFitter(view, preferred, yielding);
}

} // namespace tavrin
