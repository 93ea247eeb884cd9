#include "SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace quarlo {

namespace {
const QByteArray RaiseRequest = "raise\n";
const QByteArray RaiseAnswer = "ok\n";
constexpr qint64 MaxRequest = 64;
} // namespace

QString SingleInstance::DefaultName()
{
    const QString overridden = qEnvironmentVariable("QUARLO_INSTANCE_NAME");
    if (!overridden.isEmpty())
        return overridden;
    return QStringLiteral("quarlo-%1").arg(::getuid());
}

bool SingleInstance::RunningInstanceCheck(const QString& name, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(RaiseRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Only a copy that answers counts as running: a dead socket file does not.
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.readAll().startsWith(RaiseAnswer.trimmed());
}

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name), server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // anything but the one request is ignored, and nobody may send much
                if (socket->bytesAvailable() > MaxRequest) {
                    socket->abort();
                    return;
                }
                if (!socket->canReadLine())
                    return;
                const QByteArray line = socket->readLine(MaxRequest);
                if (line == RaiseRequest) {
                    socket->write(RaiseAnswer);
                    socket->flush();
                    emit raiseRequested();
                }
                socket->disconnectFromServer();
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

} // namespace quarlo
