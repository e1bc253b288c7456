// Folders and paths: private folders created part by part, the current folder, UTF-8 paths and
// paths as the user types them.
#include "platform/sys/folders.h"

#include "platform/sys/errors.h"

#include <cerrno>
#include <sys/stat.h>

namespace sys {

namespace {

// Raises FileError: the folder cannot be made, what to do, and strerror(e) as the detail.
[[noreturn]] void folderError(const std::filesystem::path& folder, int e) {
    throw FileError(QString(), QStringLiteral("フォルダ %1 を作れません").arg(fromPath(folder)), adviceForErrno(e),
                    errnoText(e));
}

}  // namespace

void ensureFolder(const std::filesystem::path& folder) {
    if (folder.empty()) folderError(folder, ENOENT);
    std::filesystem::path prefix;
    for (const std::filesystem::path& part : folder) {
        prefix /= part;
        struct stat st {};
        if (::stat(prefix.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) folderError(folder, ENOTDIR);
            continue;
        }
        if (errno != ENOENT) folderError(folder, errno);
        if (::mkdir(prefix.c_str(), 0700) != 0) {
            int e = errno;
            if (e == EEXIST && ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            folderError(folder, e);
        }
        // The umask may have narrowed the mode; the folder is exactly private.
        if (::chmod(prefix.c_str(), 0700) != 0) folderError(folder, errno);
    }
}

std::filesystem::path currentFolder() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    if (ec)
        throw FileError(QString(), QStringLiteral("今いるフォルダがわかりません"),
                        QStringLiteral("フォルダがあるか確認してから起動し直してください"),
                        QString::fromStdString(ec.message()));
    return p;
}

std::filesystem::path toPath(const QString& s) { return std::filesystem::path(s.toStdString()); }

QString fromPath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

QString typedPath(const QString& path) {
    QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    while (home.size() > 1 && home.endsWith(QLatin1Char('/'))) home.chop(1);
    if (home.size() <= 1) return path;
    if (path == home) return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/'))) return QLatin1Char('~') + path.mid(home.size());
    return path;
}

}  // namespace sys
