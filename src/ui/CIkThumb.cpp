#include "CIkThumb.h"

#include "ThumbnailDelegate.h"
#include "ThumbnailModel.h"
#include "app/ThreadPriority.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace {

QStringList SplitFileList(const QString& list)
{
    QStringList names = list.split(QLatin1Char(';'));
    names.removeAll(QString());
    return names;
}

qreal ScreenRatio()
{
    return std::max<qreal>(1.0, qApp ? qApp->devicePixelRatio() : 1.0);
}

// Thumbnails are made at twice the box's size, or at the screen's pixels where a scaled screen
// has more: sharp on that screen, and room for the cards to grow to twice their size on an
// unscaled one. (Larger ones would cost 300 KB each and more, for up to 500 images.)
constexpr qreal MadeScale = 2.0;

QSize ThumbnailPixels()
{
    return (QSizeF(ThumbnailDelegate::ImageBox) * std::max(ScreenRatio(), MadeScale)).toSize();
}

// How far the cards grow with the strip's height: in quarter steps, never past the pixels the
// thumbnails were made with.
qreal CardScale(int stripHeight)
{
    const qreal most = std::max(1.0, std::max(ScreenRatio(), MadeScale) / ScreenRatio());
    const qreal fits = qreal(stripHeight) / ThumbnailDelegate::CellSize.height();
    return std::clamp(std::floor(fits * 4) / 4, 1.0, most);
}

// The ratio that shows a thumbnail in the delegate's box at its own pixels. One made for another
// screen (a cache file of an earlier run) keeps the box's size; a picture smaller than the box
// keeps its own.
QPixmap ThumbnailPixmap(const QImage& image)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    const QSize box = ThumbnailDelegate::ImageBox;
    const qreal ratio = std::max({1.0, qreal(image.width()) / box.width(), qreal(image.height()) / box.height()});
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

CIkThumb::CIkThumb(QWidget* parent)
    : QListView(parent)
    , m_model(new ThumbnailModel(this))
    , m_cache(ThumbnailPixels())
{
    setModel(m_model);
    setItemDelegate(new ThumbnailDelegate(this));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setGridSize(ThumbnailDelegate::CellSize);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalScrollBar()->setSingleStep(ThumbnailDelegate::CellSize.width() / 4);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    // Dropped files belong to the window's drop target behind the strip.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    m_filePool.setMaxThreadCount(1);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CIkThumb::OnSelectionChanged);
    m_dragScroll.setInterval(40);
    connect(&m_dragScroll, &QTimer::timeout, this, &CIkThumb::ScrollWhileDragging);
}

CIkThumb::~CIkThumb()
{
    CancelPending();
    m_pool.waitForDone();
    m_filePool.waitForDone();
}

void CIkThumb::SetCacheFile(const QString& path)
{
    m_cache.SetCacheFile(path);
}

int CIkThumb::Count() const
{
    return m_model->rowCount();
}

void CIkThumb::CancelPending()
{
    ++m_generation;
    m_pool.clear();
    m_pending = 0;
}

void CIkThumb::ClearList()
{
    EndDrag();
    CancelPending();
    m_model->SetNames({});
    m_model->ForgetThumbnailsExcept({});
}

bool CIkThumb::BuildList()
{
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        return false;
    EndDrag();
    CancelPending();
    const quint64 generation = m_generation;
    const QStringList names = SplitFileList(m_fileList);

    // Keep the pictures shown of files that have not changed since they were made; the workers
    // make the others (from the cache where it still holds them).
    QStringList kept;
    QStringList toMake;
    QSet<QString> seen;
    for (const QString& name : names) {
        if (seen.contains(name))
            continue;
        seen.insert(name);
        if (m_model->HasThumbnail(name)
            && m_cache.IsCurrent(name, ThumbnailCache::StampOf(QDir(m_folder).filePath(name))))
            kept.append(name);
        else
            toMake.append(name);
    }
    m_cache.Keep(names);
    m_model->ForgetThumbnailsExcept(kept);
    m_model->SetNames(names);

    m_pending = int(toMake.size());
    ThumbnailCache* cache = &m_cache;
    const QString folder = m_folder;
    for (const QString& name : std::as_const(toMake)) {
        QPointer<CIkThumb> self(this);
        (void)QtConcurrent::run(&m_pool, [self, cache, folder, name, generation] {
            // The strip's own pool: its threads stay below the window's priority.
            LowerCurrentThreadPriority();
            const QImage image = cache->Make(folder, name);
            QMetaObject::invokeMethod(self, [self, name, image, generation] {
                if (self)
                    self->OnThumbnailMade(generation, name, image);
            }, Qt::QueuedConnection);
        });
    }
    if (m_pending == 0)
        QMetaObject::invokeMethod(this, &CIkThumb::ThumbnailsReady, Qt::QueuedConnection);
    return true;
}

void CIkThumb::OnThumbnailMade(quint64 generation, const QString& name, const QImage& image)
{
    if (generation != m_generation)
        return;
    m_model->SetThumbnail(name, image.isNull() ? QPixmap() : ThumbnailPixmap(image));
    if (--m_pending == 0) {
        ThumbnailCache* cache = &m_cache;
        const QStringList names = m_model->Names();
        (void)QtConcurrent::run(&m_filePool, [cache, names] { cache->WriteCacheFile(names); });
        Q_EMIT ThumbnailsReady();
    }
}

void CIkThumb::OnSelectionChanged()
{
    if (m_selectingItem)
        return;
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    if (rows.isEmpty()) {
        Q_EMIT ListEvent(QString(), QString(), 0, Count());
        return;
    }
    const int row = rows.first().row();
    const QString name = m_model->Names().value(row);
    Q_EMIT ListEvent(name, m_folder, row + 1, Count());
}

void CIkThumb::resizeEvent(QResizeEvent* event)
{
    // One row whatever the height: the cards grow with it (up to twice their size), the cells
    // fill it, and the delegate centres each card in its cell.
    QListView::resizeEvent(event);
    auto* delegate = static_cast<ThumbnailDelegate*>(itemDelegate());
    const qreal scale = CardScale(viewport()->height());
    const QSize cell = ThumbnailDelegate::CellAt(scale);
    const QSize grid(cell.width(), std::max(cell.height(), viewport()->height()));
    if (delegate->Scale() != scale)
        delegate->SetScale(scale);
    if (gridSize() != grid) {
        const bool resized = grid.width() != gridSize().width();
        setGridSize(grid);
        horizontalScrollBar()->setSingleStep(grid.width() / 4);
        // Larger or smaller cards move every one: the selected stays in sight.
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        if (resized && !selected.isEmpty()) {
            executeDelayedItemsLayout();
            scrollTo(selected.first());
        }
    }
}

void CIkThumb::mousePressEvent(QMouseEvent* event)
{
    // A click beside the thumbnails keeps the selection, so the window's counter stays right.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    EndDrag();
    if (event->button() == Qt::LeftButton) {
        m_pressRow = index.row();
        m_pressPosition = event->position().toPoint();
    }
    QListView::mousePressEvent(event);
}

void CIkThumb::mouseMoveEvent(QMouseEvent* event)
{
    // While a thumbnail is held, moving selects nothing else: it may become a drag.
    if (m_pressRow < 0 || !event->buttons().testFlag(Qt::LeftButton)) {
        QListView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPoint position = event->position().toPoint();
    if (!m_dragging) {
        if ((position - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    FollowDrag(position);
}

void CIkThumb::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        m_pressRow = -1;
        QListView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    FollowDrag(event->position().toPoint());
    const int from = m_pressRow;
    const int gap = m_dropGap;
    EndDrag();
    // Dropped into the gap after the thumbnail at to, counted without the dragged one.
    const int to = gap > from ? gap - 1 : gap;
    if (to != from && to >= 0 && to < Count())
        Q_EMIT ItemDragged(from, to);
}

void CIkThumb::keyPressEvent(QKeyEvent* event)
{
    if (m_dragging && event->key() == Qt::Key_Escape) {
        EndDrag();
        event->accept();
        return;
    }
    // Enter and Escape belong to the window; the strip only moves the selection.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QListView::keyPressEvent(event);
}

int CIkThumb::GapLeft(int gap) const
{
    return visualRect(m_model->index(0)).left() + gap * gridSize().width();
}

int CIkThumb::GapAt(int x) const
{
    if (Count() == 0)
        return 0;
    const double cells = double(x - GapLeft(0)) / gridSize().width();
    return std::clamp(int(std::floor(cells + 0.5)), 0, Count());
}

void CIkThumb::FollowDrag(const QPoint& position)
{
    m_dragPosition = position;
    m_dropGap = GapAt(position.x());
    viewport()->update();
    // Held near either end, the strip scrolls on, so any place of a long show can be reached.
    const int edge = gridSize().width() / 4;
    const bool nearEnd = position.x() < edge || position.x() > viewport()->width() - edge;
    if (nearEnd && !m_dragScroll.isActive())
        m_dragScroll.start();
    else if (!nearEnd)
        m_dragScroll.stop();
}

void CIkThumb::ScrollWhileDragging()
{
    if (!m_dragging) {
        m_dragScroll.stop();
        return;
    }
    QScrollBar* bar = horizontalScrollBar();
    const int step = bar->singleStep();
    bar->setValue(bar->value() + (m_dragPosition.x() < viewport()->width() / 2 ? -step : step));
    FollowDrag(m_dragPosition);
}

void CIkThumb::EndDrag()
{
    m_dragScroll.stop();
    if (m_dragging)
        viewport()->unsetCursor();
    m_dragging = false;
    m_pressRow = -1;
    m_dropGap = -1;
    viewport()->update();
}

void CIkThumb::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!m_dragging || m_dropGap < 0)
        return;
    // Where the dragged thumbnail would go: a bar in the gap.
    QPainter painter(viewport());
    const int x = std::clamp(GapLeft(m_dropGap), 2, viewport()->width() - 2);
    painter.fillRect(QRect(x - 2, 4, 4, viewport()->height() - 8), palette().color(QPalette::Highlight));
}

void CIkThumb::ShowList()
{
    show();
}

bool CIkThumb::SelectItem(int position)
{
    if (position < 1 || position > Count())
        return false;
    m_selectingItem = true;
    const QModelIndex index = m_model->index(position - 1);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_selectingItem = false;
    return true;
}

void CIkThumb::Redraw()
{
    viewport()->update();
}

bool CIkThumb::IsSelected(int position) const
{
    if (position < 1 || position > Count())
        return false;
    return selectionModel()->isSelected(m_model->index(position - 1));
}

int CIkThumb::TopIndex() const
{
    if (Count() == 0)
        return 0;
    // The first thumbnail shown at least half: at the end of the strip the one cut at the left
    // edge does not count.
    const QModelIndex index = indexAt(QPoint(2, gridSize().height() / 2));
    if (!index.isValid())
        return std::clamp(horizontalScrollBar()->value() / gridSize().width(), 0, Count() - 1);
    const QRect rect = visualRect(index);
    if (rect.right() < rect.width() / 2 && index.row() + 1 < Count())
        return index.row() + 1;
    return index.row();
}

void CIkThumb::SetTopIndex(int index)
{
    if (Count() == 0)
        return;
    // A negative first position (fewer than three images) shows the strip from its start.
    index = std::clamp(index, 0, Count() - 1);
    executeDelayedItemsLayout();
    QScrollBar* bar = horizontalScrollBar();
    const QRect rect = visualRect(m_model->index(index));
    bar->setValue(bar->value() + rect.left());
}
