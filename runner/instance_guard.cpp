#include "instance_guard.h"

#include "instance_security.h"

#include "../platform/win32/include/ferrolyn_win32/instance_identity.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QtEndian>

#include <unistd.h>

namespace ferrolyn::runner {

namespace {

constexpr char kRelaunchVariable[] = "MARDEX_RELAUNCH_WAIT_PID";
constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 1000;
// The running instance closes the connection once its window is up; a start
// waits this long for that, as the Windows form polls for the window.
constexpr int kRaiseWaitMs = 500;
// A peer that sends no complete frame in this time is dropped.
constexpr int kPeerTimeoutMs = 2000;
constexpr qsizetype kHeaderBytes = 4;
constexpr unsigned long kRelaunchPollMs = 50;

} // namespace

InstanceGuard::InstanceGuard(const QString& executablePath, const QString& runtimeDir, QObject* parent)
    : QObject(parent),
      m_enabled(!runtimeDir.isEmpty()),
      m_names(instanceNamesFor(executablePath, runtimeDir)),
      m_lock(std::make_unique<QLockFile>(m_names.lockPath))
{
    // Never treat a lock of a live instance as stale, however old it is; a
    // lock left by a process that died is stale at once.
    m_lock->setStaleLockTime(0);
}

InstanceGuard::~InstanceGuard()
{
    release();
}

bool InstanceGuard::waitForRelaunchPredecessor()
{
    const QString value = qEnvironmentVariable(kRelaunchVariable);
    if (!win32::IsRelaunchValueLength(std::size_t(value.size())))
        return false;
    qunsetenv(kRelaunchVariable);
    if (!m_enabled)
        return false;
    // Polled in short steps (QLockFile's own wait backs off to seconds), so the
    // copy starts soon after its predecessor is gone.
    QElapsedTimer waited;
    waited.start();
    while (true) {
        if (m_lock->tryLock(0))
            return true;
        if (m_lock->error() != QLockFile::LockFailedError || waited.elapsed() >= qint64(win32::kRelaunchWaitMs))
            return false;
        QThread::msleep(kRelaunchPollMs);
    }
}

InstanceGuard::Acquire InstanceGuard::tryAcquire()
{
    if (!m_enabled)
        return Acquire::Unavailable;
    if (m_lock->tryLock(0))
        return Acquire::Owned;
    return m_lock->error() == QLockFile::LockFailedError ? Acquire::HeldByOther : Acquire::Unavailable;
}

bool InstanceGuard::forwardToRunningInstance(const QString& link)
{
    if (!m_enabled)
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_names.socketPath);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    // The link goes only to an instance of this same user.
    if (!isSameUser(peerUid(int(socket.socketDescriptor())), ::geteuid())) {
        qWarning().noquote() << "[runner] the single-instance socket is served by another user; not forwarding";
        socket.abort();
        return false;
    }

    QByteArray payload = link.toUtf8();
    if (payload.size() > qsizetype(kMaxForwardedLinkBytes))
        payload.clear(); // too long to be a link: only bring the window up
    QByteArray frame(kHeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame += payload;
    socket.write(frame);
    socket.waitForBytesWritten(kWriteTimeoutMs);
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kRaiseWaitMs);
    return true;
}

bool InstanceGuard::listen()
{
    if (m_server || !ownsLock())
        return false;
    // We hold the lock, so a socket file still there was left by a process that died.
    QLocalServer::removeServer(m_names.socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_names.socketPath)) {
        qWarning().noquote() << "[runner] cannot take links from later starts:" << m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceGuard::onNewConnection);
    return true;
}

void InstanceGuard::release()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock && m_lock->isLocked())
        m_lock->unlock();
}

void InstanceGuard::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!isSameUser(peerUid(int(socket->socketDescriptor())), ::geteuid())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrame(socket); });
        QTimer::singleShot(kPeerTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        readFrame(socket);
    }
}

void InstanceGuard::readFrame(QLocalSocket* socket)
{
    if (socket->property("ferrolynDone").toBool() || socket->bytesAvailable() < kHeaderBytes)
        return;
    const QByteArray header = socket->peek(kHeaderBytes);
    const quint32 length = qFromBigEndian<quint32>(header.constData());
    if (length > kMaxForwardedLinkBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < kHeaderBytes + qsizetype(length))
        return;
    socket->read(kHeaderBytes);
    const QByteArray payload = socket->read(qsizetype(length));
    socket->setProperty("ferrolynDone", true);

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString link = decoder.decode(payload);
    emit linkForwarded(decoder.hasError() ? QString() : link);
    socket->disconnectFromServer();
}

} // namespace ferrolyn::runner
