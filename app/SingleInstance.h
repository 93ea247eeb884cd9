#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace quarlo {

// One running copy per user. The first copy listens on a local socket that only its user can
// reach; a later start asks it to come forward and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket name for this user (QUARLO_INSTANCE_NAME overrides it, for tests).
    static QString DefaultName();

    // True when another copy answered and was asked to come forward.
    static bool RunningInstanceCheck(const QString& name, int timeoutMs = 1500);

    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    // Starts listening; a socket left by a crashed copy is removed first.
    bool listen();

signals:
    void raiseRequested();

private:
    QString name_;
    QLocalServer* server_;
};

} // namespace quarlo
