#include "app/single_instance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "app/private_file.h"

namespace railgrab {
namespace {

// What the first start answers: its window is in front, or it has none to show.
constexpr char kRaisedReply[] = "raised\n";
constexpr char kNoWindowReply[] = "no window\n";

// A socket path for the folder, named after the folder's real path, so that every spelling
// of the folder meets the same socket; a hash keeps it short (socket paths end at about 100
// bytes). It lives in the user's runtime folder when there is one.
QString SocketNameFor(const std::string& folder) {
    const QString real = QFileInfo(QString::fromStdString(folder)).canonicalFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(real.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir()) base = QDir::tempPath();
    return base + QStringLiteral("/railgrab-") + QString::fromLatin1(hash) +
           QStringLiteral(".socket");
}

int MillisecondsLeft(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

}  // namespace

SingleInstance::SingleInstance(const std::string& folder) {
    MakePrivateFolder(folder);
    socketName_ = SocketNameFor(folder);
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(folder + "/instance.lock"));
    // A running program's lock never goes stale by its age, however long the program runs; a
    // crashed program's lock is found stale by its process id, and taken over.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        Listen();
    } else if (lock_->error() == QLockFile::LockFailedError) {
        first_ = false;
    } else {
        std::fprintf(stderr, "railgrab: 无法在 %s 建立运行锁，不能保证只有一个 railgrab 在运行\n",
                     folder.c_str());
    }
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::Listen() {
    server_ = new QLocalServer(this);
    // Only this user may ask for the window. With an access option set, Qt makes the socket
    // under another name and renames it into place, which replaces a socket that a crashed
    // program left at the name (the lock is ours, so one that is there is such a socket).
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketName_)) {
        std::fprintf(stderr, "railgrab: 无法监听 %s（%s），另一次启动无法把本窗口提到前面\n",
                     socketName_.toLocal8Bit().constData(),
                     server_->errorString().toLocal8Bit().constData());
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
}

void SingleInstance::OnConnection() {
    while (QLocalSocket* other = server_->nextPendingConnection()) {
        connect(other, &QLocalSocket::disconnected, other, &QObject::deleteLater);
        other->write(raise_ && raise_() ? kRaisedReply : kNoWindowReply);
        other->disconnectFromServer();  // once the reply is written
    }
}

bool SingleInstance::RaiseFirst(std::chrono::milliseconds bound) const {
    const QDeadlineTimer deadline(bound.count());
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketName_);
        if (socket.waitForConnected(MillisecondsLeft(deadline))) {
            QByteArray reply;
            while (!reply.endsWith('\n') && socket.waitForReadyRead(MillisecondsLeft(deadline))) {
                reply += socket.readAll();
            }
            reply += socket.readAll();
            return reply == kRaisedReply;
        }
        // The first start holds the lock but may not be listening yet.
        if (deadline.hasExpired()) return false;
        QThread::msleep(100);
    }
}

void SingleInstance::Release() {
    if (server_) server_->close();
    lock_->unlock();
}

}  // namespace railgrab
