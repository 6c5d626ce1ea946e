#pragma once

#include "app/Job.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>

// How opening a deck ended.
enum class OfficeStatus {
    Ok,
    NotInstalled,   // no office program on this machine
    CannotStart,    // the office could not be started, or gave up without converting
    Refused,        // the deck cannot be read (bad file, not a presentation)
    TimedOut,       // the office stopped working on the deck (hung) or took far too long
    Cancelled,      // the user cancelled while the office was working
    Crashed,        // the office started and crashed on the deck
    NotAPresentation, // the office reads the file, but as another kind of document (a drawing ...)
    PageTooSlow,    // a page of the deck took far too long to draw (a deck made to hold its renderer)
    OutOfMemory,    // the deck took the office to its memory bound
    TempFull,       // the temporary folder has no room for the conversion
    TempUnwritable, // the temporary folder cannot be written
};

// The program that turns a slide deck into slide images. The real one runs the office suite
// headless and renders the PDF it makes; tests put a scripted one in its place.
// One engine serves one deck at a time: Open, then the slide calls, then Close.
// An engine may make the slides in parts: Open then returns once the first part is made, and
// the slide calls for a later part wait until it is made (WaitForSlide tells how that went).
class OfficeEngine {
public:
    virtual ~OfficeEngine() = default;

    // Whether the office program can be found; nothing is started.
    virtual bool IsInstalled() = 0;
    // The office's version text (such as "7.4.7.2"), or empty when it cannot be read.
    virtual QString VersionText() = 0;

    // Prepares what a first conversion would otherwise pay for (the office's first start, its
    // profiles, font caches) and ends; nothing of it keeps running. Cancelling through status
    // ends it at once.
    virtual void WarmUp(const WorkerStatusFlag& status) { (void)status; }
    // The number of slides the deck's own bytes tell (-1: unknown), before Open: a deck of many
    // slides may then be made in parts, side by side.
    virtual void ExpectSlides(int count) { (void)count; }
    // Before Open: leave the deck's hidden slides out (they are made like any other unless this is
    // called). hidden: the hidden slides the deck's own bytes name, when known; when not, the
    // office finds them itself, with one office for the whole deck. The slide calls then number
    // the slides made, and SlideCount counts them.
    virtual void LeaveOutHidden(const QList<int>& hidden, bool known) { (void)hidden; (void)known; }
    // Makes the deck's slides ready. Cancelling through status ends the office at once, also
    // while later parts are still made after Open (status must outlive them: until Close).
    // Nothing of the office keeps running after a failed Open, nor after Close.
    virtual OfficeStatus Open(const QString& deckPath, const WorkerStatusFlag& status) = 0;
    // Waits until the part holding slide number is made: Ok, or why it could not be (Cancelled
    // when the user cancelled). Ok at once for an engine that makes every slide in Open, and for
    // a number beyond the deck's end once that end is known.
    virtual OfficeStatus WaitForSlide(int number) const { (void)number; return OfficeStatus::Ok; }
    // Whether slide number is made already, without waiting.
    virtual bool IsSlideMade(int number) const { (void)number; return true; }
    // Valid after a successful Open. An engine that makes its slides in parts may lower it once a
    // part shows the deck ending sooner than counted.
    virtual int SlideCount() const = 0;
    // The slide's size in points, 1-based; an empty size when the number is out of range or
    // its part could not be made. This and ExportSlide wait until the slide's part is made.
    virtual QSizeF SlideSize(int number) const = 0;
    // The slide drawn at exactly size pixels; a null image when it cannot be drawn.
    // May be called from several threads at once for different slides.
    virtual QImage ExportSlide(int number, const QSize& size) const = 0;
    // Ends the making of later parts at once: their slides will not be asked for, and slide calls
    // still waiting for them return empty. The slides made stay until Close.
    virtual void StopMaking() {}
    // Removes everything Open made. Safe to call more than once.
    virtual void Close() = 0;
};
