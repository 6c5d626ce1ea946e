/*
 * Keeps the slide-show settings and the ordered image list in memory, with one level of undo.
 * Setters narrow or look up a raw number and store it only if it is accepted, so a refused value
 * leaves the old one in place. Append, Insert, RemoveRange and Move check their arguments first,
 * then change the list between BeginListEdit and EndListEdit, which share the marker and the
 * snapshot. Restore rebuilds the list from that snapshot and then makes undo unavailable.
 */
#include "document/Presentation.h"

#include "app/MessageNumbers.h"
#include "app/Messenger.h"

#include <QFileInfo>

#include <array>

namespace {

// The position is the effect's index, shared with EffectCommandNames and the message numbers, so
// all three must stay in the same order.
constexpr std::array<std::uint16_t, EffectTable::Count> EffectCodes{
    0x0000, 0x0503, 0x0501, 0x0504, 0x0502, 0x0B03, 0x0B01, 0x0B04, 0x0B02, 0x0601,
};

// The settings dialog names transitions 1 to 9 with messages 197 to 205; the command line
// names them in the same order.
constexpr std::array<const char*, EffectTable::Count> EffectCommandNames{
    "off",
    "slide-left-to-right",
    "slide-right-to-left",
    "slide-top-to-bottom",
    "slide-bottom-to-top",
    "wipe-left-to-right",
    "wipe-right-to-left",
    "wipe-top-to-bottom",
    "wipe-bottom-to-top",
    "dissolve",
};

} // namespace

std::uint16_t EffectTable::Code(int index)
{
    return index >= 0 && index < Count ? EffectCodes[std::size_t(index)] : 0;
}

// Compares the full 64-bit value: 0x0503 (1283) gives 1, but 65536 + 1283 gives -1 rather than
// wrapping to a known code.
int EffectTable::IndexOf(qint64 code)
{
    for (int i = 0; i < Count; ++i) {
        if (EffectCodes[std::size_t(i)] == code)
            return i;
    }
    return -1;
}

int EffectTable::TextNumber(int index)
{
    // Index 0 has no message of its own, so index 1 maps to the first number and 9 to the first
    // plus 8.
    return index >= 1 && index < Count ? Msg::FirstEffectName + index - 1 : 0;
}

const char* EffectTable::CommandName(int index)
{
    return index >= 0 && index < Count ? EffectCommandNames[std::size_t(index)] : "";
}

int EffectTable::IndexOfCommandName(const QString& name)
{
    for (int i = 0; i < Count; ++i) {
        if (name == QLatin1String(EffectCommandNames[std::size_t(i)]))
            return i;
    }
    return -1;
}

bool Presentation::Reset()
{
    m_settings = SlideShowSettings{};
    m_entries.clear();
    m_undoMarker = UndoMarker::Nothing;
    m_snapshot.clear();
    return true;
}

// The setters compare only the low bits their field holds, so 65541 is taken as an interval of 5.
bool Presentation::SetInterval(qint64 value)
{
    // A negative value wraps too: -1 becomes 65535 and is refused.
    const auto v = std::uint16_t(value);
    if (v != 0 && v != 5 && v != 10 && v != 30 && v != 60 && v != 300)
        return false;
    m_settings.Interval = v;
    return true;
}

bool Presentation::SetRepeat(qint64 value)
{
    const auto v = std::uint8_t(value);
    if (v > 1)
        return false;
    m_settings.Repeat = v;
    return true;
}

bool Presentation::SetEnd(qint64 value)
{
    if (std::uint8_t(value) != 0)
        return false;
    m_settings.End = 0;
    return true;
}

bool Presentation::SetEffect(qint64 code)
{
    const int index = EffectTable::IndexOf(code);
    if (index < 0)
        return false;
    m_settings.Effect = EffectTable::Code(index);
    return true;
}

bool Presentation::SetEffectByIndex(qint64 index)
{
    // Only the low byte counts: 256 selects index 0, while -1 becomes 255 and is refused.
    const auto i = std::uint8_t(index);
    if (i >= EffectTable::Count)
        return false;
    m_settings.Effect = EffectTable::Code(i);
    return true;
}

bool Presentation::SetSize(qint64 value)
{
    if (std::uint16_t(value) != 0)
        return false;
    m_settings.Size = 0;
    return true;
}

// Leaves the marker and snapshot untouched, so filling a list this way does not make undo
// available.
bool Presentation::AppendPlain(const QString& fileName, qint64 attribute1, qint64 attribute2)
{
    if (std::uint8_t(attribute1) != 0 || std::uint8_t(attribute2) != 0)
        return false;
    m_entries.append(ImageEntry{fileName, 0, 0});
    return true;
}

bool Presentation::AttributesAccepted(const ImageEntry& entry)
{
    return entry.Attribute1 <= 3 && entry.Attribute2 <= 1;
}

// Only the outermost list operation owns the marker: one that runs inside a move or an undo
// finds another operation's value and leaves both the marker and the snapshot alone, so a move
// (an insert plus a removal) takes exactly one snapshot.
void Presentation::BeginListEdit(UndoMarker own, bool takeSnapshot)
{
    if (m_undoMarker != UndoMarker::Nothing && m_undoMarker != UndoMarker::Available)
        return;
    // Without a snapshot the edit still ends as Available, and undo then goes back to the older
    // snapshot.
    m_undoMarker = own;
    if (takeSnapshot)
        TakeSnapshot();
}

void Presentation::EndListEdit(UndoMarker own)
{
    // Inside a move the marker is Moving, so the inner Append's end matches nothing and the move
    // stays open.
    if (m_undoMarker == own)
        m_undoMarker = UndoMarker::Available;
}

bool Presentation::Append(const ImageEntry& entry, bool suppressSnapshot)
{
    if (!AttributesAccepted(entry))
        return false;
    BeginListEdit(UndoMarker::Appending, !suppressSnapshot);
    m_entries.append(entry);
    EndListEdit(UndoMarker::Appending);
    return true;
}

bool Presentation::Insert(int index, const ImageEntry& entry, bool suppressSnapshot)
{
    // Inserting at the end is an append, which has its own marker.
    if (!AttributesAccepted(entry) || index < 0 || index >= Count())
        return false;
    BeginListEdit(UndoMarker::Inserting, !suppressSnapshot);
    m_entries.insert(index, entry);
    EndListEdit(UndoMarker::Inserting);
    return true;
}

bool Presentation::RemoveRange(int first, int last)
{
    if (first < 0 || first > last || last >= Count())
        return false;
    BeginListEdit(UndoMarker::Removing, true);
    // Both ends are included: 2 to 4 removes three entries.
    m_entries.remove(first, last - first + 1);
    EndListEdit(UndoMarker::Removing);
    return true;
}

// The entry ends up at index to. It is added before the old one is removed, and the inner calls
// cannot refuse it because listed entries have already passed the attribute check.
bool Presentation::Move(int from, int to)
{
    const int count = Count();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return false;
    BeginListEdit(UndoMarker::Moving, true);
    // A copy, because a reference into the list may not survive the insertion.
    const ImageEntry copy = m_entries.at(from);
    // Insert refuses an index equal to the count, so a move to the last place has to append.
    if (to == count - 1) {
        Append(copy, false);
        RemoveRange(from, from);
    } else if (from < to) {
        // The later removal shifts the new entry down by one. In A B C D, moving 0 to 2 gives A B
        // C A D, then B C A D.
        Insert(to + 1, copy, false);
        RemoveRange(from, from);
    } else {
        Insert(to, copy, false);
        // The insertion in front pushed the old entry up by one. In A B C D, moving 3 to 1 gives A
        // D B C D, then index 4 goes.
        RemoveRange(from + 1, from + 1);
    }
    EndListEdit(UndoMarker::Moving);
    return true;
}

void Presentation::TakeSnapshot()
{
    m_snapshot = m_entries;
}

bool Presentation::Restore(const QString& workingFolder, const Messenger& messages)
{
    if (m_undoMarker != UndoMarker::Available)
        return false;
    m_entries.clear();
    // Must be set before the loop: otherwise the first Append would overwrite the snapshot being
    // walked with the emptied list.
    m_undoMarker = UndoMarker::Restoring;
    bool missing = false;
    for (const ImageEntry& entry : std::as_const(m_snapshot)) {
        if (QFileInfo::exists(workingFolder + QLatin1Char('/') + entry.FileName))
            Append(entry, false);
        else
            missing = true;
    }
    if (missing)
        messages.Show(Msg::RestoreImageMissing);
    // The snapshot keeps its entries, but they describe a list that no longer exists.
    m_undoMarker = UndoMarker::Nothing;
    return true;
}
