// The words of the system's error numbers, and what a user can do about each.
#include "platform/sys/errors.h"

#include <cerrno>
#include <cstring>

namespace sys {

QString errnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// What a user can do about a failure with errno value e.
QString adviceForErrno(int e) {
    switch (e) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("ディスクの空きを作ってからもう一度実行してください");
    case EACCES:
    case EPERM:
    case EROFS: return QStringLiteral("ファイルとフォルダの権限を確認してください");
    case ENOENT: return QStringLiteral("ファイルとフォルダがあるか確認してください");
    case ENOTDIR: return QStringLiteral("同じ名前のファイルをどけてからもう一度実行してください");
    default: return QStringLiteral("ファイルとディスクを確認してからもう一度実行してください");
    }
}

}  // namespace sys
