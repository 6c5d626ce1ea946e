#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The private folder of one office run in the temporary folder ("kvpx-office-XXXXXX"): the
// copied deck, the PDF, the office's temporary files and, when needed, a throwaway profile.
// A lock inside names the process that owns it; it is removed with everything in it when the
// run ends, and a folder left by a process that died (killed outright, a power cut) is removed
// by the next run of any copy.
class OfficeJobFolder {
public:
    // Makes the folder in root (the temporary folder) with "in", "out" and "tmp" inside;
    // IsValid() tells whether that worked, Error() the errno of what failed.
    explicit OfficeJobFolder(const QString& root);

    bool IsValid() const { return m_valid; }
    int Error() const { return m_error; }
    QString Path() const;
    QString FilePath(const QString& name) const;

    // Removes the job folders in root that belong to this user and whose owner is gone.
    // Returns how many were removed.
    static int RemoveAbandoned(const QString& root);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QLockFile> m_lock;
    bool m_valid = false;
    int m_error = 0;
};
