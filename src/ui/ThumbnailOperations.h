#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class CIkThumb;
class Presentation;

// The operations the commands use on the strip, applied to the one presentation: load, refresh,
// empty, select and scroll. Positions are 0-based entry indices.
class ThumbnailOperations {
public:
    ThumbnailOperations(CIkThumb& list, const Presentation& presentation,
                        std::function<QString()> workingFolder);

    void ReloadThumbnails(int firstVisible);
    // Shows the named files of the working folder, in order: what a job made so far, while the
    // presentation itself is still the job's.
    void ShowFiles(const QStringList& names);
    void RefreshThumbnails(int firstVisible);
    void ClearThumbnails();
    // False when no thumbnail is at position; the selection then stays as it was.
    bool SelectThumbnail(int position);
    int FirstSelectedThumbnail() const;
    // Scrolls the strip to show from firstVisible on, or as near as its end lets it.
    void ScrollTo(int firstVisible);
    int FirstVisibleThumbnail() const;

    QString FileList() const;
    QString CachePath() const;

private:
    void Load(const QString& fileList, int firstVisible);

    CIkThumb& m_list;
    const Presentation& m_presentation;
    std::function<QString()> m_workingFolder;
};
