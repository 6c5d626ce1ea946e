#pragma once

#include "imaging/ImageLimits.h"

#include <QList>
#include <QString>

#include <cstdint>

class Messenger;

// The slide-show values the projector applies to the whole show; the names are the .plf keys.
struct SlideShowSettings {
    std::uint16_t Interval = 0;   // seconds per image; 0 = on the user's command
    std::uint8_t Repeat = 0;
    std::uint8_t End = 0;         // reserved, always 0
    std::uint16_t Effect = 0;     // one code of EffectTable
    std::uint16_t Size = 0;       // reserved, always 0
    bool operator==(const SlideShowSettings&) const = default;
};

// The transitions: high byte the kind (5 slide-in, 11 wipe, 6 dissolve), low byte the direction.
struct EffectTable {
    static constexpr int Count = 10;
    static std::uint16_t Code(int index);          // index 0..9
    static int IndexOf(qint64 code);               // -1 when not a code of the table
    static int TextNumber(int index);              // message number of its name; 0 for index 0
    static const char* CommandName(int index);     // its name on kvpx's command line ("off" for 0)
    static int IndexOfCommandName(const QString& name);   // -1 when none has that name
};

// One image of the show: the bare name of its file in the working folder and two bytes carried
// through every edit and written into the .plf file.
struct ImageEntry {
    QString FileName;
    std::uint8_t Attribute1 = 0;
    std::uint8_t Attribute2 = 0;
    bool operator==(const ImageEntry&) const = default;
};

// What the undo bookkeeping is doing; values 2 to 6 exist only while one operation runs.
enum class UndoMarker : std::uint8_t {
    Nothing = 0, Available = 1, Appending = 2, Removing = 3, Inserting = 4, Moving = 5, Restoring = 6,
};

// The one presentation being edited: settings, the ordered images and one level of undo.
// It never creates or deletes files; the images belong to the working folder.
class Presentation {
public:
    bool Reset();

    bool SetInterval(qint64 value);
    bool SetRepeat(qint64 value);
    bool SetEnd(qint64 value);
    bool SetEffect(qint64 code);
    bool SetEffectByIndex(qint64 index);
    bool SetSize(qint64 value);

    const SlideShowSettings& Settings() const { return m_settings; }
    int Count() const { return int(m_entries.size()); }
    const ImageEntry& Entry(int index) const { return m_entries.at(index); }
    const QList<ImageEntry>& Entries() const { return m_entries; }

    // Appends without any undo bookkeeping; only entries with both bytes 0 are accepted.
    bool AppendPlain(const QString& fileName, qint64 attribute1, qint64 attribute2);
    bool Append(const ImageEntry& entry, bool suppressSnapshot);
    bool Insert(int index, const ImageEntry& entry, bool suppressSnapshot);
    bool RemoveRange(int first, int last);   // inclusive; false when refused
    bool Move(int from, int to);

    UndoMarker Marker() const { return m_undoMarker; }
    bool CanUndo() const { return m_undoMarker == UndoMarker::Available; }

    // The list as it was before the latest edit.
    const QList<ImageEntry>& UndoSnapshot() const { return m_snapshot; }
    void TakeSnapshot();
    // Puts the snapshot back, keeping only the entries whose files are still in workingFolder
    // (message 154 once when any is gone); undo is then unavailable. False when there was
    // nothing to undo.
    bool Restore(const QString& workingFolder, const Messenger& messages);

private:
    // The undo bookkeeping shared by the list operations; own is the operation's marker value.
    void BeginListEdit(UndoMarker own, bool takeSnapshot);
    void EndListEdit(UndoMarker own);
    static bool AttributesAccepted(const ImageEntry& entry);

    SlideShowSettings m_settings;
    QList<ImageEntry> m_entries;
    UndoMarker m_undoMarker = UndoMarker::Nothing;
    QList<ImageEntry> m_snapshot;
};
