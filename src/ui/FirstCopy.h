#pragma once

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QTimer;
class QWidget;

// One copy of the program per user. The first copy holds a lock file named after the instance
// marker for its whole life; once its window is up it also listens on a local socket of that
// name, so a later copy can ask it to bring its window to the front, and hand it the files it
// was started with, before it exits. Lock and socket live in a folder only the user can enter,
// and the first copy answers only the user's own processes, so no one else can hand it files.
// It serves a few requests at a time, each within a deadline, and listens again should its
// socket fail: a flood of idle connections cannot exhaust it nor shut later copies out.
// Each copy has one: it makes the copy the first one, or hands what it was started for to it.
class FirstCopy final : public QObject {
    Q_OBJECT

public:
    static QString InstanceMarker();

    // folder holds the lock and the socket; the per-user runtime folder when empty.
    explicit FirstCopy(const QString& folder = QString(), QObject* parent = nullptr);
    ~FirstCopy() override;

    // True when this is the only copy. Otherwise asks the first copy's window to come to the
    // front and returns false: without files only a window that is already up; with files the
    // first copy's start-up is waited for (within limits), and should it end meanwhile this copy
    // becomes the first and returns true.
    bool Acquire(const QStringList& files = {});
    // After Acquire returned false: whether what this copy was started for did not reach the
    // first copy (its files were not taken, or it did not answer), so the user must be told.
    bool HandOverFailed() const { return m_handOverFailed; }
    // The folder in the way when no private folder could be had for the lock (another user's
    // under our name, and no fresh one could be made); Acquire is then false. Empty otherwise.
    QString RefusedFolder() const { return m_refusedFolder; }

    // Makes the window findable by later copies, and forgets it again.
    void PublishWindow(QWidget* window);
    void WithdrawWindow();

    QString LockPath() const;
    QString ServerName() const;

    // Restores a minimised window and brings its active dialog (or itself) to the front.
    static void BringToFront(QWidget* window);

Q_SIGNALS:
    // A later copy was started with these files (absolute paths, in its order).
    void FilesHandedOver(const QStringList& files);

private:
    enum class Sent { NoServer, Answered, NoAnswer };

    bool TryLock();
    Sent SendRequest(const QByteArray& request) const;
    void Listen();
    void KeepListening();
    void OnConnection();
    void OnRequest(QLocalSocket* socket, QByteArray& received);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QTimer* m_watch = nullptr;
    QPointer<QWidget> m_window;
    int m_connections = 0;
    bool m_handOverFailed = false;
    QString m_refusedFolder;
};
