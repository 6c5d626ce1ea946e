#include "CIkThumb.h"

#include "ThumbnailDelegate.h"
#include "ThumbnailModel.h"
#include "imaging/ThumbnailImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSaveFile>
#include <QScrollBar>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>

namespace {

QByteArray EncodeJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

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
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CIkThumb::OnSelectionChanged);
}

CIkThumb::~CIkThumb()
{
    CancelPending();
    m_pool.waitForDone();
}

void CIkThumb::SetCacheFile(const QString& path)
{
    if (path != m_cacheFile)
        m_cacheRead = false;
    m_cacheFile = path;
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
    if (!m_cacheRead && !m_cacheFile.isEmpty())
        ReadCacheFile();
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir()) {
        m_listStatus = 1;
        return false;
    }
    m_listStatus = 0;
    CancelPending();
    const quint64 generation = m_generation;
    const QStringList names = SplitFileList(m_fileList);

    // Keep the pictures of files that have not changed since they were made; make the others.
    struct Job {
        QString name;
        QString path;
        QByteArray cachedJpeg;   // set when the cache file already holds this thumbnail
        qint64 size = 0;
        qint64 modified = 0;
    };
    QList<Job> jobs;
    QStringList kept;
    QSet<QString> seen;
    for (const QString& name : names) {
        if (seen.contains(name))
            continue;
        seen.insert(name);
        const QFileInfo info(QDir(m_folder).filePath(name));
        const qint64 size = info.size();
        const qint64 modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
        const auto it = m_remembered.constFind(name);
        const bool current = it != m_remembered.constEnd() && it->size == size && it->modified == modified;
        if (current && m_model->HasThumbnail(name)) {
            kept.append(name);
            continue;
        }
        jobs.append(Job{name, info.filePath(), current ? it->jpeg : QByteArray(), size, modified});
        if (!current)
            m_remembered.remove(name);
    }
    for (auto it = m_remembered.begin(); it != m_remembered.end();)
        it = seen.contains(it.key()) ? std::next(it) : m_remembered.erase(it);
    m_model->ForgetThumbnailsExcept(kept);
    m_model->SetNames(names);

    m_pending = int(jobs.size());
    const QSize box = ThumbnailDelegate::ImageBox;
    for (const Job& job : jobs) {
        QPointer<CIkThumb> self(this);
        (void)QtConcurrent::run(&m_pool, [self, job, box, generation] {
            QImage image;
            QByteArray jpeg = job.cachedJpeg;
            if (!jpeg.isEmpty())
                image.loadFromData(jpeg, "JPEG");
            if (image.isNull()) {
                image = MakeThumbnailImage(job.path, box);
                jpeg = image.isNull() ? QByteArray() : EncodeJpeg(image);
            }
            QMetaObject::invokeMethod(self, [self, job, image, jpeg, generation] {
                if (self)
                    self->OnThumbnailMade(generation, job.name, image, job.size, job.modified, jpeg);
            }, Qt::QueuedConnection);
        });
    }
    if (m_pending == 0)
        QMetaObject::invokeMethod(this, &CIkThumb::ThumbnailsReady, Qt::QueuedConnection);
    return true;
}

void CIkThumb::OnThumbnailMade(quint64 generation, const QString& name, const QImage& image, qint64 size,
                               qint64 modified, const QByteArray& jpeg)
{
    if (generation != m_generation)
        return;
    if (!image.isNull())
        m_remembered.insert(name, Remembered{size, modified, jpeg});
    m_model->SetThumbnail(name, image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    if (--m_pending == 0) {
        WriteCacheFile();
        Q_EMIT ThumbnailsReady();
    }
}

void CIkThumb::ReadCacheFile()
{
    m_cacheRead = true;
    QFile file(m_cacheFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024 * 1024)
        return;
    QList<CachedThumbnail> entries;
    if (!ParseThumbnailCache(file.readAll(), &entries))
        return;
    for (const CachedThumbnail& entry : entries) {
        if (!m_remembered.contains(entry.name))
            m_remembered.insert(entry.name, Remembered{entry.size, entry.modified, entry.jpeg});
    }
}

void CIkThumb::WriteCacheFile()
{
    if (m_cacheFile.isEmpty())
        return;
    QList<CachedThumbnail> entries;
    for (const QString& name : m_model->Names()) {
        const auto it = m_remembered.constFind(name);
        if (it != m_remembered.constEnd() && !it->jpeg.isEmpty())
            entries.append(CachedThumbnail{name, it->size, it->modified, it->jpeg});
    }
    // The cache only saves time: when it cannot be written, the next build makes the thumbnails.
    QSaveFile file(m_cacheFile);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(SerializeThumbnailCache(entries));
        file.commit();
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
