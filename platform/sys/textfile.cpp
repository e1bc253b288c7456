// Whole-file line reading of regular files (CP932, or UTF-8 after a BOM or where the file reads
// as Japanese only in UTF-8) and the atomic CR LF writer in code page 932.
#include "platform/sys/textfile.h"

#include "platform/sys/errors.h"
#include "platform/sys/japanese_text.h"
#include "platform/sys/utf8.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

enum class Act { Open, Read, Write };

// Raises FileError: what could not be done to path, what to do, and strerror(e) as the detail.
[[noreturn]] void fileError(Act act, const std::filesystem::path& path, int e) {
    static const char* const kWhat[] = {"%1 を開けません", "%1 を読めません", "%1 に書き込めません"};
    throw FileError(QString(), QString::fromUtf8(kWhat[static_cast<int>(act)]).arg(fromPath(path)), adviceForErrno(e),
                    errnoText(e));
}


}  // namespace

// ---- TextReader ----

NotTextFile::NotTextFile(const std::filesystem::path& path, Cause cause, int line)
    : FileError(QString(),
                cause == Cause::NotRegular ? QStringLiteral("%1 は普通のファイルではないので読めません").arg(fromPath(path))
                : cause == Cause::Utf16
                    ? QStringLiteral("%1 は UTF-16 の文字で書かれているので読めません").arg(fromPath(path))
                    : QStringLiteral("%1 の %2 行目に NUL 文字があるので読めません").arg(fromPath(path)).arg(line),
                cause == Cause::NotRegular ? QStringLiteral("CSV ファイルを置いてからもう一度実行してください")
                                           : QStringLiteral("CP932 (Shift-JIS) か UTF-8 の CSV ファイルにしてから"
                                                            "もう一度実行してください")),
      path_(path),
      cause_(cause),
      line_(line) {}

namespace {

// The whole content of the regular file at path; raises NotTextFile for any other kind of file
// (without opening it, so a FIFO never blocks) and FileError naming the path.
std::string readAll(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) fileError(Act::Open, path, errno);
    if (!S_ISREG(st.st_mode)) throw NotTextFile(path, NotTextFile::Cause::NotRegular);
    // Opened without waiting, and checked again: the path may have been replaced in between.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fileError(Act::Open, path, errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw NotTextFile(path, NotTextFile::Cause::NotRegular);
    }
    std::string data;
    if (st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[1 << 16];
    while (true) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            fileError(Act::Read, path, e);
        }
        if (n == 0) break;
        data.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

// Calls f(bytes) for every line of text, in order: a line ends at CR LF, LF or a lone CR; a
// final line without a line end counts. Each byte is looked at once, whatever the line ends.
template <class F>
void forEachLine(std::string_view text, F&& f) {
    const std::size_t n = text.size();
    std::size_t pos = 0;
    std::size_t lf = std::min(text.find('\n'), n);
    std::size_t cr = std::min(text.find('\r'), n);
    while (pos < n) {
        if (lf < pos) lf = std::min(text.find('\n', pos), n);
        if (cr < pos) cr = std::min(text.find('\r', pos), n);
        const std::size_t end = std::min(lf, cr);
        f(text.substr(pos, end - pos));
        if (end == n) break;
        pos = end + (text[end] == '\r' && end + 1 < n && text[end + 1] == '\n' ? 2 : 1);
    }
}

// The number of the line that holds the byte at offset at (from 1).
int lineAt(std::string_view text, std::size_t at) {
    int number = 0;
    forEachLine(text.substr(0, at + 1), [&](std::string_view) { ++number; });
    return std::max(number, 1);
}

// Raises NotTextFile when the bytes cannot be text in code page 932 or UTF-8.
void refuseNonText(const std::filesystem::path& path, std::string_view data) {
    if (data.substr(0, 2) == "\xFF\xFE" || data.substr(0, 2) == "\xFE\xFF")
        throw NotTextFile(path, NotTextFile::Cause::Utf16);
    const std::size_t nul = data.find('\0');
    if (nul != std::string_view::npos) throw NotTextFile(path, NotTextFile::Cause::NulByte, lineAt(data, nul));
}

}  // namespace

TextReader::TextReader(const std::filesystem::path& path) {
    text_ = readAll(path);
    refuseNonText(path, text_);
    const std::string_view data(text_);
    // A line is kept as its place in text_: views into the file's own bytes where they are
    // UTF-8 already, else into the decoded text.
    utf8Lines_.reserve(static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n')) + 1);
    auto keep = [this](std::string_view all, std::string_view bytes, bool valid) {
        const std::size_t begin = valid ? static_cast<std::size_t>(bytes.data() - all.data()) : 0;
        utf8Lines_.push_back({static_cast<int>(utf8Lines_.size()) + 1, begin, valid ? bytes.size() : 0, valid});
    };
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (data.substr(0, bom.size()) == bom) {
        // Each line on its own: a line that is not UTF-8 is refused, the others are read.
        encoding_ = Encoding::Utf8;
        forEachLine(data.substr(bom.size()), [&](std::string_view bytes) { keep(data, bytes, utf8::scan(bytes).valid); });
        return;
    }
    // Code page 932 unless the file is valid UTF-8 whose UTF-8 reading is plausible Japanese and
    // whose code page 932 reading is not: half-width katakana in code page 932 are often valid
    // UTF-8 (as Latin, Greek or Arabic letters), and UTF-8 Japanese is often valid code page 932
    // (as rare kanji among half-width katakana).
    const utf8::Scan scan = utf8::scan(data);
    if (scan.valid && !scan.beyondAscii) {
        // ASCII only, the same in code page 932.
        forEachLine(data, [&](std::string_view bytes) { keep(data, bytes, true); });
        return;
    }
    const bool asUtf8 = scan.valid && plausibleUtf8Japanese(data);
    if (!asUtf8 || plausibleCp932Japanese(data)) {
        std::string decoded;
        decoded.reserve(2 * data.size() + 64);
        Cp932 cp932;
        bool allValid = true;
        std::vector<Utf8Line> lines;
        lines.reserve(utf8Lines_.capacity());
        forEachLine(data, [&](std::string_view bytes) {
            const std::size_t begin = decoded.size();
            const bool valid = cp932.decodeUtf8(bytes, decoded);
            if (!valid) decoded.resize(begin);
            allValid = allValid && valid;
            lines.push_back({static_cast<int>(lines.size()) + 1, begin, decoded.size() - begin, valid});
        });
        if (!asUtf8 || allValid) {
            utf8Lines_ = std::move(lines);
            text_ = std::move(decoded);
            return;
        }
    }
    encoding_ = Encoding::Utf8;
    forEachLine(data, [&](std::string_view bytes) { keep(data, bytes, true); });
}

const std::vector<Line>& TextReader::lines() const {
    if (!lines_) {
        std::vector<Line> lines;
        lines.reserve(utf8Lines_.size());
        for (const Utf8Line& l : utf8Lines_) {
            const std::string_view bytes = utf8(l);
            lines.push_back({l.number, QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())), l.valid});
        }
        lines_ = std::move(lines);
    }
    return *lines_;
}

// ---- TextWriter ----

struct TextWriter::Impl {
    std::filesystem::path target;
    std::string tempPath;
    int fd = -1;
    bool committed = false;
    std::string pending;  // bytes not yet written
    Cp932 cp932;

    static constexpr std::size_t chunk = 1 << 20;

    // Writes all pending bytes to the temporary file; raises FileError naming the target.
    void flush() {
        std::size_t done = 0;
        while (done < pending.size()) {
            ssize_t n = ::write(fd, pending.data() + done, pending.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fileError(Act::Write, target, errno);
            done += static_cast<std::size_t>(n);
        }
        pending.clear();
    }
};

namespace {

// True when name is prefix followed by the six letters or digits mkostemp puts for "XXXXXX".
bool isTemporaryName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// Removes the temporary files ".NAME.XXXXXX" of target that no live writer holds locked: the
// leftovers of a writer that was killed. Only regular files are removed; failures are ignored
// (a leftover that stays harms nothing).
void removeLeftovers(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path();
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return;
    const std::string prefix = "." + target.filename().string() + ".";
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name, prefix)) continue;
        int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace

TextWriter::TextWriter(const std::filesystem::path& path) : impl_(std::make_unique<Impl>()) {
    impl_->target = path;
    removeLeftovers(path);
    std::filesystem::path folder = path.parent_path();
    std::filesystem::path name = "." + path.filename().string() + ".XXXXXX";
    const std::string pattern = (folder.empty() ? name : folder / name).string();
    // The file is locked so that another writer's clean-up leaves it alone (a file system
    // without locks goes on unlocked). A clean-up may take the new file between its creation
    // and the lock; then it is gone or going, and another one is made.
    for (int attempt = 0;; ++attempt) {
        impl_->tempPath = pattern;
        int fd = ::mkostemp(impl_->tempPath.data(), O_CLOEXEC);
        if (fd < 0) fileError(Act::Write, path, errno);
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat opened {};
        struct stat named {};
        const bool kept = !taken && ::fstat(fd, &opened) == 0 && ::stat(impl_->tempPath.c_str(), &named) == 0 &&
                          named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
        if (!kept) {
            ::close(fd);
            if (attempt == 8) fileError(Act::Write, path, EAGAIN);
            continue;
        }
        if (::fchmod(fd, 0600) != 0) {
            int e = errno;
            ::close(fd);
            ::unlink(impl_->tempPath.c_str());
            fileError(Act::Write, path, e);
        }
        impl_->fd = fd;
        return;
    }
}

TextWriter::~TextWriter() {
    if (impl_->committed) return;
    ::unlink(impl_->tempPath.c_str());
    if (impl_->fd >= 0) ::close(impl_->fd);
}

bool TextWriter::writeLine(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return writeLineUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

bool TextWriter::writeLineUtf8(std::string_view utf8) {
    if (impl_->fd < 0) fileError(Act::Write, impl_->target, EBADF);
    bool complete = impl_->cp932.encodeUtf8(utf8, impl_->pending);
    impl_->pending += "\r\n";
    if (impl_->pending.size() >= Impl::chunk) impl_->flush();
    return complete;
}

void TextWriter::commit() {
    if (impl_->fd < 0) fileError(Act::Write, impl_->target, EBADF);
    impl_->flush();
    if (::fsync(impl_->fd) != 0) fileError(Act::Write, impl_->target, errno);
    // Renamed while still open and locked, so no other writer's clean-up takes it first; the
    // bytes are on disk already, so closing cannot lose any.
    if (::rename(impl_->tempPath.c_str(), impl_->target.c_str()) != 0) fileError(Act::Write, impl_->target, errno);
    impl_->committed = true;
    ::close(impl_->fd);
    impl_->fd = -1;
    // Make the rename durable; a folder that cannot be synced does not undo the write.
    std::filesystem::path folder = impl_->target.parent_path();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace sys
