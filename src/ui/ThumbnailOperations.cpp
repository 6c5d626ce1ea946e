/*
 * Feeds the strip from the presentation's entries and turns its item numbers, which start at 1,
 * into the 0-based positions callers use. A full load sets folder, cache file and file list before
 * building; a refresh passes only a new file list and relies on the folder and cache file of the
 * last load. Selection and scroll position are not kept here but asked of the strip each time.
 */
#include "ThumbnailOperations.h"

#include "CIkThumb.h"
#include "document/Presentation.h"

ThumbnailOperations::ThumbnailOperations(CIkThumb& list, const Presentation& presentation,
                                         std::function<QString()> workingFolder)
    : m_list(list)
    , m_presentation(presentation)
    , m_workingFolder(std::move(workingFolder))
{
}

QString ThumbnailOperations::FileList() const
{
    // Each name ends with a semicolon, the last one too: a.jpg and b.jpg give a.jpg;b.jpg; and no
    // entries give an empty string.
    QString list;
    for (const ImageEntry& entry : m_presentation.Entries())
        list += entry.FileName + QLatin1Char(';');
    return list;
}

QString ThumbnailOperations::CachePath() const
{
    // An unset function counts as no working folder, and the path is then empty.
    const QString folder = m_workingFolder ? m_workingFolder() : QString();
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/thumbnail.dat");
}

void ThumbnailOperations::ReloadThumbnails(int firstVisible)
{
    Load(FileList(), firstVisible);
}

void ThumbnailOperations::ShowFiles(const QStringList& names)
{
    QString list;
    for (const QString& name : names)
        list += name + QLatin1Char(';');
    Load(list, 0);
}

void ThumbnailOperations::Load(const QString& fileList, int firstVisible)
{
    // Set anew, the cache file is read again: it may hold what an earlier run or another folder
    // left there. Thumbnails of files that have not changed stay in the strip.
    m_list.SetCacheFile(QString());
    m_list.SetFolder(m_workingFolder ? m_workingFolder() : QString());
    m_list.SetCacheFile(CachePath());
    m_list.SetFileList(fileList);
    m_list.BuildList();
    m_list.ShowList();
    m_list.SetTopIndex(firstVisible);
}

void ThumbnailOperations::RefreshThumbnails(int firstVisible)
{
    m_list.SetFileList(FileList());
    m_list.BuildList();
    m_list.SetTopIndex(firstVisible);
}

void ThumbnailOperations::ClearThumbnails()
{
    if (!m_list.CacheFile().isEmpty())
        m_list.ClearList();
}

bool ThumbnailOperations::SelectThumbnail(int position)
{
    const bool result = m_list.SelectItem(position + 1);
    m_list.Redraw();
    return result;
}

int ThumbnailOperations::FirstSelectedThumbnail() const
{
    const int n = m_presentation.Count();
    // The lowest selected item wins. The bound is the presentation's entry count, not the number
    // of items in the strip.
    for (int k = 1; k <= n; ++k) {
        if (m_list.IsSelected(k))
            return k - 1;
    }
    return -1;
}

void ThumbnailOperations::ScrollTo(int firstVisible)
{
    m_list.SetTopIndex(firstVisible);
}

int ThumbnailOperations::FirstVisibleThumbnail() const
{
    return m_list.TopIndex();
}
