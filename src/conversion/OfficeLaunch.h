#pragma once

#include <QProcessEnvironment>
#include <QString>

// How one office run is started. The installed "soffice" is a shell script that starts a launcher
// that starts the office's binary: a dozen processes before any work, about a sixth of the CPU a
// one-slide deck costs. We start the binary ourselves, with what the script sets, and do what the
// launcher does when the binary asks to be started again.

// The office's own binary beside the launcher script `program` names (symbolic links followed),
// or `program` itself when there is none (another installation, or a wrapper of the user's).
QString OfficeExecutable(const QString& program);

// What the launcher script would have set, and a memory allocator that suits a process which
// builds one large document and ends: big steps of memory kept instead of handed back and asked
// for again, in huge pages where the kernel gives them. A tuning the user set stands.
void PrepareOfficeEnvironment(QProcessEnvironment* environment);

// Whether a finished run's exit code asks to be run again (after it renewed its profile, or
// after a crash it recovered from), which the launcher would do.
bool AsksForRestart(int exitCode);
