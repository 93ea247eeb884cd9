#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace quarlo {

namespace {

const QByteArray RaiseRequest = "raise\n";
const QByteArray OpenPrefix = "open ";
const QByteArray Answer = "ok\n";
const QString SocketName = QStringLiteral("quarlo-instance");

// A real folder (no symlink) of this user with mode 0700. Our own folder is narrowed to 0700
// when it is wider; a folder of the session is taken only as it is.
bool isPrivateFolder(const QByteArray& path, bool narrow)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    if (ok && (st.st_mode & 07777) != 0700)
        ok = narrow && ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

// The other end's account, from the kernel: a name on the socket proves nothing.
bool peerIsThisUser(const QLocalSocket& socket)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return false;
#ifdef SO_PEERCRED
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred
        && cred.uid == ::getuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(static_cast<int>(fd), &uid, &gid) == 0 && uid == ::getuid();
#endif
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The path of a well-formed open request: only what openRequest writes, naming an absolute path.
std::optional<QString> openPathOf(const QByteArray& line)
{
    if (!line.startsWith(OpenPrefix) || !line.endsWith('\n'))
        return std::nullopt;
    const QByteArray encoded = line.mid(OpenPrefix.size(), line.size() - OpenPrefix.size() - 1);
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '%') {
            if (i + 2 >= encoded.size() || !isHexDigit(encoded[i + 1]) || !isHexDigit(encoded[i + 2]))
                return std::nullopt;
            i += 2;
        } else if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                     || c == '.' || c == '_' || c == '~' || c == '/')) {
            return std::nullopt;
        }
    }
    const QByteArray name = QByteArray::fromPercentEncoding(encoded);
    if (!name.startsWith('/') || name.contains('\0'))
        return std::nullopt;
    return QFile::decodeName(name);
}

} // namespace

QString SingleInstance::defaultName()
{
    const QString overridden = qEnvironmentVariable("QUARLO_INSTANCE_NAME");
    if (!overridden.isEmpty())
        return overridden;
    return privateSocketPath();
}

QString SingleInstance::privateSocketPath()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/') && isPrivateFolder(runtime, false))
        return QFile::decodeName(runtime) + '/' + SocketName;

    // The shared temporary folder is anyone's: only a folder of our own there is safe.
    const QString own = QDir::tempPath() + QStringLiteral("/quarlo-%1").arg(::getuid());
    const QByteArray ownBytes = QFile::encodeName(own);
    if (::mkdir(ownBytes.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!isPrivateFolder(ownBytes, true))
        return {};
    return own + '/' + SocketName;
}

QByteArray SingleInstance::openRequest(const QString& path)
{
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const QByteArray line = OpenPrefix + name.toPercentEncoding("/") + '\n';
    return line.size() <= MaxRequest ? line : QByteArray();
}

bool SingleInstance::runningInstanceCheck(const QString& name, const QString& file, int timeoutMs)
{
    QByteArray request = file.isEmpty() ? QByteArray() : openRequest(file);
    if (request.isEmpty())
        request = RaiseRequest;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // another account's server must not swallow this start
    if (!peerIsThisUser(socket))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Only a copy that answers counts as running: a dead socket file does not.
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > Answer.size() || !socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine() == Answer;
}

SingleInstance::Start SingleInstance::claim(const QString& name, const QString& file, int waitMs)
{
    Start start;
    // a bare name (tests) is a socket in the temporary folder; its lock goes there too
    const QString lockPath = (QDir::isAbsolutePath(name) ? name : QDir::tempPath() + QLatin1Char('/') + name) +
                             QStringLiteral(".lock");
    auto lock = std::make_unique<QLockFile>(lockPath);
    // a live copy holds it for as long as it runs, however long that is
    lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(waitMs);
    do {
        if (runningInstanceCheck(name, file)) {
            start.handedOver = true;
            return start;
        }
        // the holder is starting and not yet listening: ask it again in a moment
        if (lock->tryLock(100)) {
            // it may have begun listening and then ended between the two looks
            if (runningInstanceCheck(name, file, 300)) {
                start.handedOver = true;
                return start;
            }
            start.lock = std::move(lock);
            return start;
        }
    } while (!deadline.hasExpired());
    return start;
}

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name), server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peerIsThisUser(*socket)) {
                socket->abort();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // nobody may send much
                if (socket->bytesAvailable() > MaxRequest) {
                    socket->abort();
                    return;
                }
                if (!socket->canReadLine())
                    return;
                const QByteArray line = socket->readLine();
                const std::optional<QString> path = line == RaiseRequest ? std::nullopt : openPathOf(line);
                const bool known = line == RaiseRequest || path;
                // anything else is ignored unanswered
                if (known) {
                    socket->write(Answer);
                    socket->flush();
                }
                socket->disconnectFromServer();
                // after this handler: opening may run a modal box, whose events could delete the socket
                if (path)
                    QMetaObject::invokeMethod(this, [this, p = *path] { emit openRequested(p); }, Qt::QueuedConnection);
                else if (known)
                    QMetaObject::invokeMethod(this, [this] { emit raiseRequested(); }, Qt::QueuedConnection);
            });
        }
    });
}

bool SingleInstance::listen()
{
    if (server_->listen(name_))
        return true;
    QLocalServer::removeServer(name_);
    return server_->listen(name_);
}

QString SingleInstance::serverPath() const
{
    return server_->fullServerName();
}

} // namespace quarlo
