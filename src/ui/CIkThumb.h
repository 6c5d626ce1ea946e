#pragma once

#include "imaging/ThumbnailCacheFile.h"

#include <QHash>
#include <QListView>
#include <QThreadPool>

class ThumbnailModel;

// The thumbnail strip: one horizontal row of thumbnails of the files named in FileList, found
// in Folder, with one selected at most. Thumbnails are made off the GUI thread and remembered in
// CacheFile, so a refresh after an edit or a reload of the same files is quick.
// SelectItem and IsSelected take 1-based positions; TopIndex is 0-based.
class CIkThumb final : public QListView {
    Q_OBJECT

public:
    explicit CIkThumb(QWidget* parent = nullptr);
    ~CIkThumb() override;

    void SetListOption(bool on) { m_listOption = on; }
    QString CacheFile() const { return m_cacheFile; }
    void SetCacheFile(const QString& path);
    void ClearList();
    void SetFolder(const QString& folder) { m_folder = folder; }
    void SetFileList(const QString& list) { m_fileList = list; }
    bool BuildList();
    int ListStatus() const { return m_listStatus; }
    bool ShowList();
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
    // The user selected a thumbnail (texts: its file name and the folder; numbers: its
    // 1-based position and the count, then zeros). Texts are null when nothing is selected.
    void ListEvent(const QString& fileName, const QString& folder, int position, int count, int, int,
                   int, int);
    // Every thumbnail of the current list has been made (or found unreadable).
    void ThumbnailsReady();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Remembered {
        qint64 size = 0;
        qint64 modified = 0;
        QByteArray jpeg;
    };

    void OnSelectionChanged();
    void OnThumbnailMade(quint64 generation, const QString& name, const QImage& image, qint64 size,
                         qint64 modified, const QByteArray& jpeg);
    void ReadCacheFile();
    void WriteCacheFile();
    void CancelPending();

    ThumbnailModel* m_model;
    QThreadPool m_pool;
    QString m_cacheFile;
    QString m_folder;
    QString m_fileList;
    int m_listStatus = 0;
    bool m_listOption = false;
    bool m_selectingItem = false;
    bool m_cacheRead = false;
    quint64 m_generation = 0;
    int m_pending = 0;
    QHash<QString, Remembered> m_remembered;
};
