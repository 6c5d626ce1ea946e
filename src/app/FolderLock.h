#pragma once

#include <QString>

// An exclusive lock on a folder among the processes of this machine, held while the object
// lives: the folder itself is locked (flock on the folder), so nothing inside it has to be kept
// and no file that an emptying of the folder deletes can take the lock with it. The lock ends
// with the process, however it ends.
class FolderLock {
public:
    enum class Result {
        Locked,   // ours until destruction (also on a file system that keeps no locks)
        Busy,     // another process holds it and did not let go within the wait
        Failed,   // the folder cannot be opened; Error() tells why
    };

    // Waits up to waitMs for a lock another process holds; 0 does not wait.
    explicit FolderLock(const QString& folder, int waitMs = 0);
    // Takes over folderFd, an open folder, and tries once; a Busy lock closes it.
    explicit FolderLock(int folderFd);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Result Outcome() const { return m_result; }
    bool Held() const { return m_result == Result::Locked; }
    int Error() const { return m_error; }
    // The locked folder's descriptor while held, else -1.
    int Fd() const { return Held() ? m_fd : -1; }

private:
    int m_fd = -1;
    Result m_result = Result::Failed;
    int m_error = 0;
};
