#include "PptDocument.h"

#include <QtEndian>

#include <optional>

namespace {

// Record types of the binary slide format.
constexpr quint16 DocumentContainer = 0x03E8;
constexpr quint16 SlideListWithText = 0x0FF0;
constexpr quint16 SlidePersistAtom = 0x03F3;
constexpr quint16 SlideContainer = 0x03EE;
constexpr quint16 SlideShowSlideInfoAtom = 0x03F9;
// The slide show's flags of a slide: hidden from the show.
constexpr qsizetype ShowFlagsOffset = 10;
constexpr quint16 HiddenFlag = 0x0004;
constexpr quint16 UserEditAtom = 0x0FF5;
constexpr quint16 PersistDirectoryAtom = 0x1772;
constexpr quint16 CurrentUserAtom = 0x0FF6;
constexpr quint16 CryptSession = 0x2F14;

constexpr int HeaderSize = 8;
// A user edit without its optional last field is 28 bytes; 32 when it names the encryption
// session, which only an encrypted document has.
constexpr quint32 PlainUserEditSize = 0x1C;
// Saves are appended: the edit chain of a real document is short, a looping one is not.
constexpr int MaxEdits = 4096;
// Slides beyond what anyone converts are not looked up one by one for their show settings.
constexpr int MaxSlidesLookedUp = 2000;

struct Record {
    quint16 instance = 0;
    quint16 type = 0;
    quint32 length = 0;
    qsizetype body = 0;   // offset of the record's data
};

std::optional<Record> RecordAt(const QByteArray& bytes, qint64 offset)
{
    if (offset < 0 || offset + HeaderSize > bytes.size())
        return std::nullopt;
    const char* p = bytes.constData() + offset;
    Record record;
    record.instance = qFromLittleEndian<quint16>(p) >> 4;
    record.type = qFromLittleEndian<quint16>(p + 2);
    record.length = qFromLittleEndian<quint32>(p + 4);
    record.body = qsizetype(offset) + HeaderSize;
    if (quint64(record.body) + record.length > quint64(bytes.size()))
        return std::nullopt;
    return record;
}

quint32 U32At(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// The slides listed by the document container: the persist ids of the SlidePersistAtoms of its
// first slide list (instance 0; the others list masters and notes). None is a deck without slides.
std::optional<QList<quint32>> ListSlides(const QByteArray& bytes, const Record& document)
{
    const qint64 end = document.body + document.length;
    for (qint64 at = document.body; at < end;) {
        const std::optional<Record> child = RecordAt(bytes, at);
        if (!child || child->body + child->length > end)
            return std::nullopt;
        if (child->type == SlideListWithText && child->instance == 0) {
            QList<quint32> slides;
            const qint64 listEnd = child->body + child->length;
            for (qint64 in = child->body; in < listEnd;) {
                const std::optional<Record> item = RecordAt(bytes, in);
                if (!item || item->body + item->length > listEnd)
                    return std::nullopt;
                if (item->type == SlidePersistAtom)
                    slides.append(item->length >= 4 ? U32At(bytes, item->body) : 0);
                in = item->body + item->length;
            }
            return slides;
        }
        at = child->body + child->length;
    }
    return QList<quint32>();
}

// Where the object of a persist id is, through the persist directories of the edit chain from
// the current edit back (the newest entry of an id wins).
std::optional<quint32> PersistOffset(const QByteArray& bytes, Record edit, quint32 id)
{
    for (int edits = 0; edits < MaxEdits; ++edits) {
        const std::optional<Record> directory = RecordAt(bytes, U32At(bytes, edit.body + 12));
        if (!directory || directory->type != PersistDirectoryAtom)
            return std::nullopt;
        const qint64 end = directory->body + directory->length;
        for (qint64 at = directory->body; at + 4 <= end;) {
            const quint32 head = U32At(bytes, at);
            const quint32 first = head & 0xFFFFF;
            const quint32 count = head >> 20;
            at += 4;
            if (at + qint64(count) * 4 > end)
                return std::nullopt;
            if (id >= first && id < first + count)
                return U32At(bytes, at + 4 * (id - first));
            at += qint64(count) * 4;
        }
        const quint32 previous = U32At(bytes, edit.body + 8);
        if (previous == 0)
            return std::nullopt;
        const std::optional<Record> older = RecordAt(bytes, previous);
        if (!older || older->type != UserEditAtom || older->length < PlainUserEditSize)
            return std::nullopt;
        edit = *older;
    }
    return std::nullopt;
}

std::optional<Record> PersistRecord(const QByteArray& bytes, const Record& edit, quint32 id, quint16 type)
{
    const std::optional<quint32> offset = PersistOffset(bytes, edit, id);
    if (!offset)
        return std::nullopt;
    const std::optional<Record> record = RecordAt(bytes, *offset);
    return record && record->type == type ? record : std::nullopt;
}

// Whether the slide container says the slide is hidden from the show; nothing when it cannot be
// read. A slide without show settings is shown.
std::optional<bool> SlideHidden(const QByteArray& bytes, const Record& slide)
{
    const qint64 end = slide.body + slide.length;
    for (qint64 at = slide.body; at < end;) {
        const std::optional<Record> child = RecordAt(bytes, at);
        if (!child || child->body + child->length > end)
            return std::nullopt;
        if (child->type == SlideShowSlideInfoAtom) {
            if (child->length < ShowFlagsOffset + 2)
                return std::nullopt;
            return (qFromLittleEndian<quint16>(bytes.constData() + child->body + ShowFlagsOffset) & HiddenFlag) != 0;
        }
        at = child->body + child->length;
    }
    return false;
}

// The hidden slides among slides (persist ids), through the current edit's persist directory.
std::optional<QList<int>> HiddenSlides(const QByteArray& bytes, const Record& edit, const QList<quint32>& slides)
{
    if (slides.size() > MaxSlidesLookedUp)
        return std::nullopt;
    QList<int> hidden;
    for (int i = 0; i < slides.size(); ++i) {
        const std::optional<Record> slide = PersistRecord(bytes, edit, slides.at(i), SlideContainer);
        const std::optional<bool> isHidden = slide ? SlideHidden(bytes, *slide) : std::nullopt;
        if (!isHidden)
            return std::nullopt;
        if (*isHidden)
            hidden.append(i + 1);
    }
    return hidden;
}

// When the edit chain is damaged the office still reads the last document container written.
std::optional<Record> LastDocument(const QByteArray& bytes)
{
    std::optional<Record> last;
    for (qint64 at = 0; at < bytes.size();) {
        const std::optional<Record> record = RecordAt(bytes, at);
        if (!record)
            break;
        if (record->type == DocumentContainer)
            last = record;
        at = record->body + record->length;
    }
    return last;
}

} // namespace

PptFacts ReadPptFacts(const QByteArray& documentStream, const QByteArray& currentUser)
{
    PptFacts facts;
    std::optional<Record> document;
    std::optional<Record> edit;
    const std::optional<Record> user = RecordAt(currentUser, 0);
    if (user && user->type == CurrentUserAtom && user->length >= 12) {
        edit = RecordAt(documentStream, U32At(currentUser, user->body + 8));
        if (edit && edit->type == UserEditAtom && edit->length >= PlainUserEditSize) {
            // An encrypted document's current edit names its encryption session; its records
            // cannot be read without the password.
            if (edit->length > PlainUserEditSize
                && PersistRecord(documentStream, *edit, U32At(documentStream, edit->body + PlainUserEditSize), CryptSession)) {
                facts.encrypted = true;
                return facts;
            }
            document = PersistRecord(documentStream, *edit, U32At(documentStream, edit->body + 16), DocumentContainer);
        } else {
            edit.reset();
        }
    }
    if (!document) {
        document = LastDocument(documentStream);
        // The slides of a document found without its edit chain cannot be looked up.
        edit.reset();
    }
    if (document) {
        if (const std::optional<QList<quint32>> slides = ListSlides(documentStream, *document)) {
            facts.slideCount = int(slides->size());
            if (const std::optional<QList<int>> hidden
                = edit ? HiddenSlides(documentStream, *edit, *slides) : std::nullopt) {
                facts.hiddenSlides = *hidden;
                facts.hiddenKnown = true;
            }
        }
    }
    return facts;
}
