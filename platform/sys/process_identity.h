// A running process named so that another process can tell later whether it still runs: the
// host, the boot, the process id and its start time (a process id alone is given again).
#pragma once

#include <QString>

namespace sys {

// The identity of the process pid ("<host> <boot> <pid> <start>"); empty when it cannot be read
// (no such process).
QString processIdentity(int pid);
// The identity of this process.
QString thisProcess();
// Whether the process an identity names still runs. A process of another host or an earlier boot
// counts as ended (this host cannot see it, or it ended with the boot); so does an identity that
// cannot be read.
bool processRunning(const QString& identity);

}  // namespace sys
