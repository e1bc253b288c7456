// The command line of the three programs: [DIR | --user-data], and --help and --version, which
// answer on the terminal before any window or database is touched.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace framework {

// Where a program starts: the user's data folder, the folder DIR, or (neither) the current one.
struct StartOptions {
    bool userData = false;
    QString folder;
};

// What a command line asks for: to start with options, or to end at once with exitStatus
// (0 after --help or --version, 2 after a wrong command line).
struct CommandLine {
    bool start = false;
    int exitStatus = 0;
    StartOptions options;
};

// Reads arguments (the program's name first); the usage (in Japanese, with summary, the one line
// saying what the program does) or the version goes to out, a wrong command line's reason and
// the usage to err.
CommandLine parseCommandLine(const QStringList& arguments, const QString& summary, QTextStream& out, QTextStream& err);
// The same for the process's own arguments, answering on its standard output and error.
CommandLine readCommandLine(int argc, char** argv, const QString& summary);

}  // namespace framework
