// File operations the backups rely on: private temporary files, a link that never replaces, a
// folder's entries made durable, and the processes that have a file open (read from /proc).
#include "platform/sys/files.h"

#include "platform/sys/textfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

std::filesystem::path createPrivateFile(const std::filesystem::path& folder, const std::string& stem,
                                        const std::string& suffix) {
    std::string name = (folder / (stem + "XXXXXX" + suffix)).string();
    const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd < 0) {
        const int e = errno;
        throw FileError(QStringLiteral("ファイルを作れません '%1': %2").arg(fromPath(folder), errnoText(e)));
    }
    // mkstemps makes it 0600 already; the umask can only narrow that.
    ::close(fd);
    return name;
}

bool linkNew(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    const int e = errno;
    if (e == EEXIST) return false;
    throw FileError(QStringLiteral("ファイル名を付けられません '%1' → '%2': %3")
                        .arg(fromPath(from), fromPath(to), errnoText(e)));
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int e = errno;
        if (fd >= 0) ::close(fd);
        throw FileError(QStringLiteral("フォルダを書き込めません '%1': %2").arg(fromPath(folder), errnoText(e)));
    }
    ::close(fd);
}

void syncFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int e = errno;
        if (fd >= 0) ::close(fd);
        throw FileError(QStringLiteral("ファイルを書き込めません '%1': %2").arg(fromPath(file), errnoText(e)));
    }
    ::close(fd);
}

std::vector<FileUser> processesUsing(const std::filesystem::path& path) {
    std::vector<FileUser> out;
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) return out;
    const std::string self = std::to_string(::getpid());
    // A process may end while its entries are read: what cannot be read is passed over.
    std::error_code ec;
    std::filesystem::directory_iterator processes("/proc", ec);
    for (; !ec && processes != std::filesystem::directory_iterator(); processes.increment(ec)) {
        const std::filesystem::path process = processes->path();
        const std::string pid = process.filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
        std::error_code fdError;
        std::filesystem::directory_iterator fds(process / "fd", fdError);
        for (; !fdError && fds != std::filesystem::directory_iterator(); fds.increment(fdError)) {
            struct stat st {};
            if (::stat(fds->path().c_str(), &st) != 0) continue;
            if (st.st_dev != target.st_dev || st.st_ino != target.st_ino) continue;
            std::string program;
            std::ifstream comm(process / "comm");
            std::getline(comm, program);
            out.push_back({std::atoi(pid.c_str()), QString::fromLocal8Bit(program.c_str())});
            break;
        }
    }
    return out;
}

}  // namespace sys
