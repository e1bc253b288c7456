// The backup a program takes when it starts, in a thread of its own after the window is up.
#include "framework/startup_backup.h"

#include "framework/backup_store.h"

#include <QDateTime>
#include <QTimer>

namespace framework {

namespace {

// Two seconds after the window is up the first keys have long been handled.
std::optional<std::chrono::milliseconds> startupDelay = std::chrono::milliseconds(2000);

// A step copies this many pages (1 MiB at 4 KiB a page) under the source's read lock, then the
// thread pauses so that the program's own writes find the file free.
constexpr int kPagesPerStep = 256;
constexpr std::chrono::milliseconds kPause{10};

}  // namespace

void StartupBackup::setDelay(std::optional<std::chrono::milliseconds> delay) { startupDelay = delay; }

std::optional<std::chrono::milliseconds> StartupBackup::delay() { return startupDelay; }

StartupBackup::StartupBackup(QString databasePath, std::function<void(const QString&)> report)
    : database_(std::move(databasePath)), report_(std::move(report)) {
    if (!startupDelay || !db::threadsAvailable()) return;
    QTimer::singleShot(*startupDelay, &context_, [this] { start(); });
}

StartupBackup::~StartupBackup() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

QString StartupBackup::made() const { return finished_ ? made_ : QString(); }

void StartupBackup::start() {
    started_ = true;
    worker_ = std::jthread([this](std::stop_token stop) {
        QString failure;
        try {
            BackupStore store(database_);
            if (store.due(QDateTime::currentDateTime())) made_ = store.make(db::CopyPacing{kPagesPerStep, kPause, stop});
        } catch (const db::CopyStopped&) {
            return;  // the program is closing
        } catch (const sys::Error& e) {
            failure = QStringLiteral("起動時のデータベースのバックアップを作れませんでした。\n") + e.text();
        } catch (const std::exception& e) {
            failure = QStringLiteral("起動時のデータベースのバックアップを作れませんでした。\n") + QString::fromUtf8(e.what());
        }
        finished_ = true;
        if (!failure.isEmpty() && report_)
            QMetaObject::invokeMethod(&context_, [this, failure] { report_(failure); }, Qt::QueuedConnection);
    });
}

}  // namespace framework
