// The texts of the data layer's failures: what happened and what to do for each SQLite result
// code, the undone transaction's own words, and the DatabaseError raised with SQLite's message.
#include "platform/db/database_error.h"

#include "platform/db/sqlite_support.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace db {

namespace {

// Whether a result code says that another connection holds the database.
bool isBusyCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// What happened and what to do, in words a user can act on, for a failure with result code code
// on the database file named file.
struct Lead {
    QString reason;
    QString advice;
};

Lead leadFor(int code, const QString& file) {
    const QString name = file.isEmpty() ? QStringLiteral("データベース") : file;
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {QStringLiteral("%1 は他のプログラムが使用中です").arg(name),
                QStringLiteral("しばらくしてからもう一度実行してください")};
    case SQLITE_FULL:
        return {QStringLiteral("ディスクがいっぱいで %1 に書き込めません").arg(name),
                QStringLiteral("ディスクの空きを作ってからもう一度実行してください")};
    case SQLITE_IOERR:
        return {QStringLiteral("%1 の読み書きに失敗しました").arg(name),
                QStringLiteral("ディスクを確認してからもう一度実行してください")};
    case SQLITE_READONLY:
        return {QStringLiteral("%1 に書き込めません").arg(name),
                QStringLiteral("ファイルとフォルダの書き込み権限を確認してください")};
    case SQLITE_CANTOPEN:
        return {QStringLiteral("%1 を開けません").arg(name),
                QStringLiteral("フォルダがあるか、その権限と空きを確認してください")};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return {QStringLiteral("%1 が壊れているか、データベースのファイルではありません").arg(name),
                QStringLiteral("控えの %1 があれば置き換えてください").arg(name)};
    case SQLITE_NOTFOUND:
        return {QStringLiteral("表の行がほかで変えられたか消されています"),
                QStringLiteral("表を読み直してからもう一度直してください")};
    case SQLITE_NOMEM:
        return {QStringLiteral("メモリが足りません"),
                QStringLiteral("ほかのプログラムを閉じてからもう一度実行してください")};
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
        return {QStringLiteral("%1 に保存できない値です").arg(name), QStringLiteral("値を直してください")};
    default:
        return {QStringLiteral("%1 の処理ができませんでした").arg(name),
                QStringLiteral("もう一度実行し、直らなければ %1 を確認してください").arg(name)};
    }
}

// What a user reads when the database undid a whole transaction: the cause when it is one a user
// can act on (a busy file, a full disk, ...), then what was lost.
QString lostReason(int code, const QString& file) {
    const QString undone = QStringLiteral("データベースがこの処理を途中で取り消しました。"
                                          "この処理で書き込んだものは保存されていません");
    const int primary = code & 0xff;
    if (primary == SQLITE_ABORT || primary == SQLITE_ERROR || primary == SQLITE_INTERRUPT) return undone;
    return leadFor(code, file).reason + QStringLiteral("。") + undone;
}

QString lostAdvice(int code, const QString& file) {
    const int primary = code & 0xff;
    if (primary == SQLITE_ABORT || primary == SQLITE_ERROR || primary == SQLITE_INTERRUPT)
        return QStringLiteral("もう一度実行してください");
    return leadFor(code, file).advice;
}

}  // namespace

namespace detail {

QString errorMessage(sqlite3* db, int code) {
    const char* message = db ? sqlite3_errmsg(db) : nullptr;
    return QString::fromUtf8(message ? message : sqlite3_errstr(code));
}

QString fileNameOf(sqlite3* db) {
    const char* path = db ? sqlite3_db_filename(db, "main") : nullptr;
    return path && *path ? QFileInfo(QString::fromUtf8(path)).fileName() : QString();
}

void fail(sqlite3* db, int code, const QString& statement) {
    throw DatabaseError(code, errorMessage(db, code), statement, fileNameOf(db));
}

}  // namespace detail

DatabaseError::DatabaseError(int code, const QString& message, const QString& statement,
                             const QString& file)
    : DatabaseError(leadFor(code, file).reason, leadFor(code, file).advice, code, message, statement) {}

DatabaseError::DatabaseError(const QString& reason, const QString& advice, int code, const QString& message,
                             const QString& statement)
    : sys::Error(QString(), reason, advice, message), code_(code), message_(message), statement_(statement) {}

bool DatabaseError::isBusy() const noexcept { return isBusyCode(code_); }

TransactionLost::TransactionLost(int code, const QString& message, const QString& statement,
                                 const QString& file)
    : DatabaseError(lostReason(code, file), lostAdvice(code, file), code, message, statement) {}

}  // namespace db
