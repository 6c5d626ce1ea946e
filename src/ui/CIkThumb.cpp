#include "CIkThumb.h"

#include "ThumbnailDelegate.h"
#include "ThumbnailModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>

namespace {

QStringList SplitFileList(const QString& list)
{
    QStringList names = list.split(QLatin1Char(';'));
    names.removeAll(QString());
    return names;
}

} // namespace

CIkThumb::CIkThumb(QWidget* parent)
    : QListView(parent)
    , m_model(new ThumbnailModel(this))
    , m_cache(ThumbnailDelegate::ImageBox)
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
    CancelPending();
    m_model->SetNames({});
    m_model->ForgetThumbnailsExcept({});
}

bool CIkThumb::BuildList()
{
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir()) {
        m_listStatus = 1;
        return false;
    }
    m_listStatus = 0;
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
    m_model->SetThumbnail(name, image.isNull() ? QPixmap() : QPixmap::fromImage(image));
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
        Q_EMIT ListEvent(QString(), QString(), 0, Count(), 0, 0, 0, 0);
        return;
    }
    const int row = rows.first().row();
    const QString name = m_model->Names().value(row);
    Q_EMIT ListEvent(name, m_folder, row + 1, Count(), 0, 0, 0, 0);
}

void CIkThumb::mousePressEvent(QMouseEvent* event)
{
    // A click beside the thumbnails keeps the selection, so the window's counter stays right.
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void CIkThumb::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape belong to the window; the strip only moves the selection.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QListView::keyPressEvent(event);
}

bool CIkThumb::ShowList()
{
    show();
    return true;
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
