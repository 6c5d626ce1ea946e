#include "OfficeLaunch.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The launcher's codes for "start me again": after a crash it recovered from, and a normal one.
constexpr int kRestartAfterCrash = 79;
constexpr int kRestart = 81;

// Freed memory stays with the process up to 256 MB, the heap grows in 64 MB steps, and blocks
// under 32 MB come from the heap: the office's many short-lived large blocks no longer cost a
// mapping, page faults and a flush of every core's address cache each. Measured on a one-slide
// deck: a quarter less CPU, 8 MB more memory.
const QString kAllocatorTuning = QStringLiteral(
    "glibc.malloc.hugetlb=1:glibc.malloc.trim_threshold=268435456:glibc.malloc.top_pad=67108864:"
    "glibc.malloc.mmap_threshold=33554432");

} // namespace

QString OfficeExecutable(const QString& program)
{
    const QFileInfo launcher(QFileInfo(program).canonicalFilePath());
    if (launcher.fileName() != QStringLiteral("soffice"))
        return program;
    const QFileInfo binary(launcher.dir().filePath(QStringLiteral("soffice.bin")));
    return binary.isFile() && binary.isExecutable() ? binary.filePath() : program;
}

void PrepareOfficeEnvironment(QProcessEnvironment* environment)
{
    environment->insert(QStringLiteral("SAL_ENABLE_FILE_LOCKING"), QStringLiteral("1"));
    if (!environment->contains(QStringLiteral("GLIBC_TUNABLES")))
        environment->insert(QStringLiteral("GLIBC_TUNABLES"), kAllocatorTuning);
}

bool AsksForRestart(int exitCode)
{
    return exitCode == kRestart || exitCode == kRestartAfterCrash;
}
