#pragma once

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QLocalServer;
class QWidget;

// One copy of the program per user. The first copy holds a lock file named after the instance
// marker for its whole life; once its window is up it also listens on a local socket of that
// name, so a second copy can ask it to bring its window to the front before it exits.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    static QString InstanceMarker();

    // folder holds the lock and the socket; the per-user runtime folder when empty.
    explicit SingleInstance(const QString& folder = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy. Otherwise asks the first copy's window, if it has one
    // yet, to come to the front, and returns false.
    bool Acquire();

    // Makes the window findable by later copies, and forgets it again.
    void PublishWindow(QWidget* window);
    void WithdrawWindow();

    QString LockPath() const;
    QString ServerName() const;

    // Restores a minimised window and brings its active dialog (or itself) to the front.
    static void BringToFront(QWidget* window);

private:
    void OnConnection();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QPointer<QWidget> m_window;
};
