// Code page 932 text through glibc iconv, whole-file line reading of regular files (CP932, or
// UTF-8 after a BOM or where only UTF-8 fits), the atomic CR LF writer, private folders and
// UTF-8 paths.
#include "platform/sys/textfile.h"

#include "platform/sys/errors.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

// The system's message for errno value e, as a QString.
QString errorText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// What a user can do about a failure with errno value e.
QString adviceFor(int e) {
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

enum class Act { Open, Read, Write, CreateFolder };

// Raises FileError: what could not be done to path, what to do, and strerror(e) as the detail.
[[noreturn]] void fileError(Act act, const std::filesystem::path& path, int e) {
    static const char* const kWhat[] = {"%1 を開けません", "%1 を読めません", "%1 に書き込めません",
                                        "フォルダ %1 を作れません"};
    throw FileError(QString(), QString::fromUtf8(kWhat[static_cast<int>(act)]).arg(fromPath(path)), adviceFor(e),
                    errorText(e));
}

// True when every byte is 7-bit ASCII (the same in UTF-8, CP932 and Latin-1).
bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The length of the UTF-8 sequence whose first byte is lead (1 for a stray byte).
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// An open iconv descriptor, closed on destruction.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw Error(QString(),
                        QStringLiteral("文字コードを変換できません (%1 から %2)").arg(QLatin1String(from), QLatin1String(to)),
                        QStringLiteral("システムに日本語の文字コード変換 (glibc の iconv) が入っているか確認してください"),
                        errorText(errno));
    }
    ~IconvHandle() { iconv_close(cd_); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    // Returns the descriptor to its initial state.
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

}  // namespace

// ---- Cp932 ----

struct Cp932::Impl {
    IconvHandle toUtf8{"UTF-8", "CP932"};
    IconvHandle fromUtf8{"CP932", "UTF-8"};
    std::string buffer;  // decode output, reused between calls
};

Cp932::Cp932() : impl_(std::make_unique<Impl>()) {}

Cp932::~Cp932() = default;

std::optional<QString> Cp932::decode(std::string_view bytes) {
    if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // One CP932 byte becomes at most three UTF-8 bytes (half-width katakana), two at most three.
    std::string& out = impl_->buffer;
    out.resize(bytes.size() * 3 + 4);
    impl_->toUtf8.reset();
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    if (iconv(impl_->toUtf8.get(), &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    if (iconv(impl_->toUtf8.get(), nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(to - out.data()));
}

bool Cp932::encode(const QString& text, std::string& out) {
    const QByteArray utf8 = text.toUtf8();
    return encodeUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), out);
}

bool Cp932::encodeUtf8(std::string_view view, std::string& out) {
    if (isAscii(view)) {
        out.append(view);
        return true;
    }
    // Every UTF-8 sequence becomes at most as many CP932 bytes as it had.
    std::size_t start = out.size();
    out.resize(start + view.size() + 16);
    impl_->fromUtf8.reset();
    char* in = const_cast<char*>(view.data());
    std::size_t inLeft = view.size();
    std::size_t written = start;
    bool complete = true;
    while (inLeft > 0) {
        char* to = out.data() + written;
        std::size_t toLeft = out.size() - written;
        std::size_t r = iconv(impl_->fromUtf8.get(), &in, &inLeft, &to, &toLeft);
        int e = errno;
        written = static_cast<std::size_t>(to - out.data());
        if (r != static_cast<std::size_t>(-1)) continue;
        if (e == E2BIG) {
            out.resize(out.size() + inLeft + 16);
            continue;
        }
        // EILSEQ (a character CP932 lacks) or EINVAL (not produced by QString's UTF-8):
        // skip the one character and write '?'.
        std::size_t skip = std::min(utf8Length(static_cast<unsigned char>(*in)), inLeft);
        in += skip;
        inLeft -= skip;
        if (written == out.size()) out.resize(out.size() + inLeft + 16);
        out[written++] = '?';
        complete = false;
        impl_->fromUtf8.reset();
    }
    out.resize(written);
    return complete;
}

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

// The lines of text decoded as UTF-8, each on its own (a BOM inside the text is kept as a
// character); sets allValid to false when some line is not valid UTF-8.
std::vector<Line> utf8Lines(std::string_view text, bool& allValid) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    std::vector<Line> lines;
    allValid = true;
    int number = 0;
    forEachLine(text, [&](std::string_view bytes) {
        Line line;
        line.number = ++number;
        utf8.resetState();
        line.text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        if (utf8.hasError()) {
            line.text.clear();
            line.valid = false;
            allValid = false;
        }
        lines.push_back(std::move(line));
    });
    return lines;
}

}  // namespace

TextReader::TextReader(const std::filesystem::path& path) {
    std::string data = readAll(path);
    refuseNonText(path, data);
    std::string_view rest(data);
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (rest.substr(0, bom.size()) == bom) {
        encoding_ = Encoding::Utf8;
        rest.remove_prefix(bom.size());
        bool allValid = true;
        lines_ = utf8Lines(rest, allValid);
        return;
    }
    Cp932 cp932;
    bool allValid = true;
    int number = 0;
    lines_.reserve(static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n')) + 1);
    forEachLine(rest, [&](std::string_view bytes) {
        Line line;
        line.number = ++number;
        if (std::optional<QString> text = cp932.decode(bytes)) {
            line.text = std::move(*text);
        } else {
            line.valid = false;
            allValid = false;
        }
        lines_.push_back(std::move(line));
    });
    if (allValid) return;
    // Not code page 932 throughout: a file that is UTF-8 throughout is read as such.
    bool utf8Valid = true;
    std::vector<Line> utf8 = utf8Lines(rest, utf8Valid);
    if (!utf8Valid) return;
    encoding_ = Encoding::Utf8;
    lines_ = std::move(utf8);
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

// ---- Folders and paths ----

void ensureFolder(const std::filesystem::path& folder) {
    if (folder.empty()) fileError(Act::CreateFolder, folder, ENOENT);
    std::filesystem::path prefix;
    for (const std::filesystem::path& part : folder) {
        prefix /= part;
        struct stat st {};
        if (::stat(prefix.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) fileError(Act::CreateFolder, folder, ENOTDIR);
            continue;
        }
        if (errno != ENOENT) fileError(Act::CreateFolder, folder, errno);
        if (::mkdir(prefix.c_str(), 0700) != 0) {
            int e = errno;
            if (e == EEXIST && ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            fileError(Act::CreateFolder, folder, e);
        }
        // The umask may have narrowed the mode; the folder is exactly private.
        if (::chmod(prefix.c_str(), 0700) != 0) fileError(Act::CreateFolder, folder, errno);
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

}  // namespace sys
