// The backup a program takes when it starts: after the window is up, in a thread of its own that
// copies a few hundred pages at a time and pauses in between, so typing never waits for it.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace framework {

class StartupBackup {
public:
    // How long after the window is up the backup begins; nullopt: starts take no backup.
    static void setDelay(std::optional<std::chrono::milliseconds> delay);
    static std::optional<std::chrono::milliseconds> delay();

    // Schedules the backup of the database file at databasePath, taken when it is due (see
    // BackupStore::due); report is called in this thread with the text of a failure.
    StartupBackup(QString databasePath, std::function<void(const QString&)> report);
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

    QString database_;
    std::function<void(const QString&)> report_;
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
    QString made_;  // written by the thread before finished_ is set
    QObject context_;  // the timer's and the report's receiver in this thread
    std::jthread worker_;
};

}  // namespace framework
