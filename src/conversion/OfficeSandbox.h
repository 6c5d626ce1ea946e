#pragma once

#include <QString>
#include <QStringList>

// A deck is untrusted input: the office reads it inside a bubblewrap sandbox with no network,
// its own process and IPC namespaces, a fresh /tmp, no capabilities, read-only views of the
// system it needs (its installation, libraries, fonts, a few files of /etc) and write access
// only to the folders of its job. The sandbox dies with the process that started it.
// Each run makes its own sandbox, so several offices can run side by side, each in its own.
class TextTable;

class OfficeSandbox {
public:
    // A sandbox made with bwrap as found on PATH; an empty program makes none.
    static OfficeSandbox Default();
    // The office runs as it is, without a sandbox (for stand-ins of the office in tests).
    static OfficeSandbox None();
    explicit OfficeSandbox(QString program) : m_program(std::move(program)) {}

    bool Wanted() const { return !m_program.isEmpty(); }
    // Whether the sandbox can be made on this machine (bwrap present, namespaces allowed): a
    // trivial program is run in it, once per process.
    bool Works() const;
    // Wanted and works.
    bool Usable() const { return Wanted() && Works(); }
    // Says in the message log that a deck is converted without the sandbox (bwrap missing or
    // unable to run): every conversion that goes without it says so, as such runs are weaker.
    static void SayNotUsed(const TextTable& texts);

    // The command line that runs program with arguments inside the sandbox; the folders in
    // writable (which must exist) are the only ones it can change, workingFolder its current one.
    QStringList Command(const QString& program, const QStringList& arguments, const QStringList& writable,
                        const QString& workingFolder) const;

    // The address space an office may take: 2 GiB, or half of the machine's memory when that is
    // less (never under 1 GiB: the office alone maps about 0.6 GiB).
    static qint64 MemoryLimit();

private:
    QStringList Options(const QStringList& readable, const QStringList& writable, const QString& workingFolder) const;

    QString m_program;
};
