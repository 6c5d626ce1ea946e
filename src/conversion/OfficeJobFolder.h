#pragma once

#include "app/FolderLock.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The private folder of one office run in the temporary folder ("kvpx-office-XXXXXX"): the
// copied deck, the PDF, the office's temporary files and, when needed, a throwaway profile.
// The run locks it while it lives; it is removed with everything in it when the run ends, and
// one left by a process that died (killed outright, a power cut) is removed by the next run.
class OfficeJobFolder {
public:
    // Removes what runs that died left in root, then makes the folder there with "in", "out"
    // and "tmp" inside. IsValid() tells whether that worked, Error() the errno of what failed.
    explicit OfficeJobFolder(const QString& root);

    bool IsValid() const { return m_valid; }
    int Error() const { return m_error; }
    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }

    static QString Prefix();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<FolderLock> m_lock;
    bool m_valid = false;
    int m_error = 0;
};
