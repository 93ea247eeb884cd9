#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace quarlo {

// One running copy per user. The first copy listens on a socket in a folder only its user can
// enter; a later start asks it to come forward, or to open a file, and ends. Both ends talk
// only to a peer of the same user.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket for this user: QUARLO_INSTANCE_NAME when set (tests), else privateSocketPath().
    // Empty when there is no safe place for it.
    static QString defaultName();
    // The full socket path in the user's private runtime folder: $XDG_RUNTIME_DIR when it is a
    // folder of this user with mode 0700, else <temp>/quarlo-<uid>, made with mode 0700 when
    // missing. Empty when neither is safe (someone else's folder, a symlink).
    static QString privateSocketPath();

    // The request line asking the running copy to open path (made absolute; percent-encoded so
    // that no byte of the name can end the line). Empty when it would exceed MaxRequest.
    static QByteArray openRequest(const QString& path);
    // Longest request accepted: a percent-encoded name of the system's longest path, and more.
    static constexpr qint64 MaxRequest = 16 * 1024;

    // True when another copy of this user answered: it was asked to open file, or to come
    // forward when file is empty (or too long to send).
    static bool runningInstanceCheck(const QString& name, const QString& file = {}, int timeoutMs = 1500);

    // How a start went: handed to the copy already running, or this is the first copy and holds
    // the lock (null when it could not be had in time: it runs, but does not listen).
    struct Start {
        bool handedOver = false;
        std::unique_ptr<QLockFile> lock;
    };
    // The lock beside the socket is taken before anyone listens, so that of two starts at the
    // same moment one waits for the other to listen and hands over to it. A lock left by a
    // copy that died is taken over.
    static Start claim(const QString& name, const QString& file = {}, int waitMs = 5000);

    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    // Starts listening; a socket left by a crashed copy is removed first.
    bool listen();
    // Where it listens, as a full path.
    QString serverPath() const;

signals:
    void raiseRequested();
    // An absolute path a later start was given.
    void openRequested(const QString& path);

private:
    QString name_;
    QLocalServer* server_;
};

} // namespace quarlo
