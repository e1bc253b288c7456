// The backup a program takes when it starts: copied between events through the program's
// connection, checked and named in a thread of its own.
#include "framework/startup_backup.h"

#include "platform/db/backup.h"
#include "platform/db/connection.h"

#include <QDateTime>

#include <algorithm>

namespace framework {

namespace {

// Two seconds after the window is up the first keys have long been handled.
std::optional<std::chrono::milliseconds> startupDelay = std::chrono::milliseconds(2000);

// Each turn copies pages for about kSlice (64 pages, 256 KiB at 4 KiB a page, at a time; no more
// than pagesPerTurn in all), then leaves the event loop kPause to handle keys and the program's
// writes: a key waits at most a slice and a step.
constexpr int kPagesPerStep = 64;
int pagesPerTurn = 1 << 30;
constexpr std::chrono::milliseconds kSlice{8};
constexpr std::chrono::milliseconds kPause{4};

const QString kFailed = QStringLiteral("起動時のデータベースのバックアップを作れませんでした。\n");

}  // namespace

void StartupBackup::setDelay(std::optional<std::chrono::milliseconds> delay) { startupDelay = delay; }

std::optional<std::chrono::milliseconds> StartupBackup::delay() { return startupDelay; }

void StartupBackup::setPagesPerTurn(int pages) { pagesPerTurn = std::max(1, pages); }

StartupBackup::StartupBackup(db::Connection& connection, std::function<void(const QString&)> report)
    : connection_(connection), store_(connection.database()), report_(std::move(report)) {
    stepper_.setInterval(kPause);
    QObject::connect(&stepper_, &QTimer::timeout, &context_, [this] { step(); });
    if (!startupDelay || !db::threadsAvailable()) return;
    QTimer::singleShot(*startupDelay, &context_, [this] { start(); });
}

StartupBackup::~StartupBackup() {
    stepper_.stop();
    copy_.reset();
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    } else if (part_) {
        BackupStore::discardPart(*part_);
    }
}

QString StartupBackup::made() const { return finished_ ? made_ : QString(); }

void StartupBackup::start() {
    started_ = true;
    store_.removeLeftovers();
    if (!connection_.isOpen() || !store_.due(QDateTime::currentDateTime())) {
        finished_ = true;
        return;
    }
    try {
        beginCopy();
    } catch (const sys::Error& e) {
        fail(kFailed + e.text());
        return;
    }
    stepper_.start();
}

void StartupBackup::beginCopy() {
    part_ = store_.startPart();
    try {
        copy_ = std::make_unique<db::SteppedCopy>(connection_, part_->path);
    } catch (const sys::Error&) {
        BackupStore::discardPart(*part_);
        part_.reset();
        throw;
    }
}

void StartupBackup::step() {
    try {
        // A connection closed (or opened again) meanwhile: the copy starts over on the open one.
        if (!connection_.isOpen()) return;
        if (copy_->sourceChanged()) {
            copy_.reset();
            BackupStore::discardPart(*part_);
            part_.reset();
            beginCopy();
        }
        const auto until = std::chrono::steady_clock::now() + kSlice;
        bool done = false;
        for (int copied = 0; !done && copied < pagesPerTurn && std::chrono::steady_clock::now() < until; copied += kPagesPerStep)
            done = copy_->step(std::min(kPagesPerStep, pagesPerTurn - copied));
        if (done) endCopy();
    } catch (const sys::Error& e) {
        stepper_.stop();
        copy_.reset();
        if (part_) BackupStore::discardPart(*part_);
        part_.reset();
        fail(kFailed + e.text());
    }
}

void StartupBackup::endCopy() {
    stepper_.stop();
    copy_.reset();
    // The check reads the whole copy: in a thread of its own, through a connection of its own.
    const BackupStore::Part part = *part_;
    part_.reset();
    worker_ = std::jthread([this, part](std::stop_token stop) {
        try {
            made_ = store_.keepPart(part, stop);
        } catch (const db::CopyStopped&) {
            return;  // the program is closing
        } catch (const sys::Error& e) {
            finished_ = true;
            const QString failure = kFailed + e.text();
            QMetaObject::invokeMethod(&context_, [this, failure] { fail(failure); }, Qt::QueuedConnection);
            return;
        }
        finished_ = true;
    });
}

void StartupBackup::fail(const QString& text) {
    finished_ = true;
    if (report_) report_(text);
}

}  // namespace framework
