// The backup a program takes when it starts: after the window is up, copied through the program's
// own connection a few pages at a time between events (so typing never waits for it and the
// program's writes never start it over), then checked and named in a thread of its own.
#pragma once

#include "framework/backup_store.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace db {
class Connection;
class SteppedCopy;
}  // namespace db

namespace framework {

class StartupBackup {
public:
    // How long after the window is up the backup begins; nullopt: starts take no backup.
    static void setDelay(std::optional<std::chrono::milliseconds> delay);
    static std::optional<std::chrono::milliseconds> delay();
    // The most pages one turn between events copies (a turn also ends after a few milliseconds).
    static void setPagesPerTurn(int pages);

    // Schedules the backup of the database of connection (open, used by this thread only), taken
    // when it is due (see BackupStore::due), after removing what killed backups and restores left;
    // report is called in this thread with the text of a failure.
    StartupBackup(db::Connection& connection, std::function<void(const QString&)> report);
    // Stops a backup in progress (its unfinished copy is removed) and waits for its thread.
    ~StartupBackup();
    StartupBackup(const StartupBackup&) = delete;
    StartupBackup& operator=(const StartupBackup&) = delete;

    // Whether it has begun, and whether it has ended (made a backup, found none due, or failed).
    bool started() const { return started_; }
    bool finished() const { return finished_; }
    // The backup it made; empty when none.
    QString made() const;

private:
    void start();
    void step();
    void beginCopy();
    void endCopy();
    void fail(const QString& text);

    db::Connection& connection_;
    BackupStore store_;
    std::function<void(const QString&)> report_;
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
    QString made_;  // written by the thread before finished_ is set
    std::optional<BackupStore::Part> part_;
    std::unique_ptr<db::SteppedCopy> copy_;
    QObject context_;  // the timers' and the report's receiver in this thread
    QTimer stepper_;
    std::jthread worker_;
};

}  // namespace framework
