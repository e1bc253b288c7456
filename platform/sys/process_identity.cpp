// Process identities from /proc: the boot id, and a process's start time in clock ticks after the
// boot (the 22nd field of its stat line, read after the name, which may hold spaces).
#include "platform/sys/process_identity.h"

#include <QFile>
#include <QStringList>
#include <unistd.h>

namespace sys {

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

QString hostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return QStringLiteral("-");
    return QString::fromLocal8Bit(name);
}

// The start time of process pid, or empty when it cannot be read.
QString startTime(int pid) {
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0) return {};
    // After the name: the state (field 3) and on; the start time is field 22.
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
}

}  // namespace

QString processIdentity(int pid) {
    const QString start = startTime(pid);
    const QString boot = QString::fromLatin1(readFile(QStringLiteral("/proc/sys/kernel/random/boot_id")));
    if (start.isEmpty() || boot.isEmpty()) return {};
    // Blanks in a host name would split the identity: they cannot be in one, but are kept out.
    QString host = hostName();
    host.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("%1 %2 %3 %4").arg(host, boot).arg(pid).arg(start);
}

QString thisProcess() {
    static const QString identity = processIdentity(static_cast<int>(getpid()));
    return identity;
}

bool processRunning(const QString& identity) {
    const QStringList parts = identity.split(QLatin1Char(' '));
    if (parts.size() != 4) return false;
    bool number = false;
    const int pid = parts[2].toInt(&number);
    return number && pid > 0 && processIdentity(pid) == identity;
}

}  // namespace sys
