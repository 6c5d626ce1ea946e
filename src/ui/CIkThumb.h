#pragma once

#include "imaging/ThumbnailCache.h"

#include <QListView>
#include <QThreadPool>
#include <QTimer>

class ThumbnailModel;

// The thumbnail strip: one horizontal row of thumbnails of the files named in FileList, found
// in Folder, with one selected at most. The thumbnails come from a ThumbnailCache run on worker
// threads (made, encoded, remembered in CacheFile, which is read and written there too); the
// strip only turns the finished images into pixmaps, so a refresh after an edit or a reload of
// the same files is quick and the window never waits on a file.
// SelectItem and IsSelected take 1-based positions; TopIndex is 0-based.
class CIkThumb final : public QListView {
    Q_OBJECT

public:
    explicit CIkThumb(QWidget* parent = nullptr);
    ~CIkThumb() override;

    QString CacheFile() const { return m_cache.CacheFile(); }
    void SetCacheFile(const QString& path);
    void ClearList();
    void SetFolder(const QString& folder) { m_folder = folder; }
    void SetFileList(const QString& list) { m_fileList = list; }
    // False when Folder is no folder: the strip then stays as it was.
    bool BuildList();
    void ShowList();
    bool SelectItem(int position);
    void Redraw();
    bool IsSelected(int position) const;
    int TopIndex() const;
    void SetTopIndex(int index);
    QWidget* ListWindow() { return this; }

    int Count() const;
    // True while thumbnails of the current list are still being made.
    bool IsLoading() const { return m_pending > 0; }

Q_SIGNALS:
    // The user selected a thumbnail: its file name, the folder, its 1-based position and the
    // count. The texts are null (and the position 0) when nothing is selected.
    void ListEvent(const QString& fileName, const QString& folder, int position, int count);
    // Every thumbnail of the current list has been made (or found unreadable).
    void ThumbnailsReady();
    // The user dragged the thumbnail at from (0-based) to position to, where it belongs now.
    // The strip itself is unchanged; the owner moves the image and reloads the list.
    void ItemDragged(int from, int to);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The gap between thumbnails nearest to x (viewport coordinates): 0 before the first,
    // Count() after the last.
    int GapAt(int x) const;
    int GapLeft(int gap) const;
    void FollowDrag(const QPoint& position);
    void ScrollWhileDragging();
    void EndDrag();

    void OnSelectionChanged();
    void OnThumbnailMade(quint64 generation, const QString& name, const QImage& image);
    void CancelPending();

    ThumbnailModel* m_model;
    ThumbnailCache m_cache;
    QThreadPool m_pool;     // makes thumbnails
    QThreadPool m_filePool; // writes the cache file, one write at a time in the order asked
    QString m_folder;
    QString m_fileList;
    bool m_selectingItem = false;
    quint64 m_generation = 0;
    int m_pending = 0;
    // A thumbnail being dragged to a new place: pressed on m_pressRow, moved past the system's
    // drag distance; m_dropGap is where it would go.
    int m_pressRow = -1;
    QPoint m_pressPosition;
    QPoint m_dragPosition;
    bool m_dragging = false;
    int m_dropGap = -1;
    QTimer m_dragScroll;   // scrolls the strip while the drag is held near either end
};
