// Code page 932 text through glibc iconv, whole-file line reading (CP932 or UTF-8 after a BOM),
// the atomic CR LF writer, private folders and UTF-8 paths.
#include "platform/sys/textfile.h"

#include "platform/sys/errors.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

// The system's message for errno value e, as a QString.
QString errorText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Raises FileError "<what> '<path>': <strerror(e)>".
[[noreturn]] void fileError(const char* what, const std::filesystem::path& path, int e) {
    throw FileError(QStringLiteral("%1 '%2': %3").arg(QLatin1String(what), fromPath(path), errorText(e)));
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
            throw Error(QStringLiteral("Cannot convert from %1 to %2: %3")
                            .arg(QLatin1String(from), QLatin1String(to), errorText(errno)));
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

namespace {

// The whole content of the file at path; raises FileError naming the path.
std::string readAll(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fileError("Cannot open", path, errno);
    std::string data;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        fileError("Cannot read", path, EISDIR);
    }
    if (st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[1 << 16];
    while (true) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            fileError("Cannot read", path, e);
        }
        if (n == 0) break;
        data.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

}  // namespace

TextReader::TextReader(const std::filesystem::path& path) {
    std::string data = readAll(path);
    std::string_view rest(data);
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (rest.substr(0, bom.size()) == bom) {
        encoding_ = Encoding::Utf8;
        rest.remove_prefix(bom.size());
    }
    Cp932 cp932;
    // Each line is decoded on its own; a BOM inside the text is kept as a character.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    lines_.reserve(static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n')) + 1);
    int number = 0;
    while (!rest.empty()) {
        std::size_t lf = rest.find('\n');
        std::string_view bytes = rest.substr(0, lf);
        rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
        if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
        Line line;
        line.number = ++number;
        if (encoding_ == Encoding::Utf8) {
            utf8.resetState();
            line.text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
            if (utf8.hasError()) {
                line.text.clear();
                line.valid = false;
            }
        } else if (std::optional<QString> text = cp932.decode(bytes)) {
            line.text = std::move(*text);
        } else {
            line.valid = false;
        }
        lines_.push_back(std::move(line));
    }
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
            if (n < 0) fileError("Cannot write", target, errno);
            done += static_cast<std::size_t>(n);
        }
        pending.clear();
    }
};

TextWriter::TextWriter(const std::filesystem::path& path) : impl_(std::make_unique<Impl>()) {
    impl_->target = path;
    std::filesystem::path folder = path.parent_path();
    std::filesystem::path name = "." + path.filename().string() + ".XXXXXX";
    impl_->tempPath = (folder.empty() ? name : folder / name).string();
    impl_->fd = ::mkostemp(impl_->tempPath.data(), O_CLOEXEC);
    if (impl_->fd < 0) fileError("Cannot write", path, errno);
    if (::fchmod(impl_->fd, 0600) != 0) {
        int e = errno;
        ::close(impl_->fd);
        ::unlink(impl_->tempPath.c_str());
        fileError("Cannot write", path, e);
    }
}

TextWriter::~TextWriter() {
    if (impl_->committed) return;
    if (impl_->fd >= 0) ::close(impl_->fd);
    ::unlink(impl_->tempPath.c_str());
}

bool TextWriter::writeLine(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return writeLineUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

bool TextWriter::writeLineUtf8(std::string_view utf8) {
    if (impl_->fd < 0) fileError("Cannot write", impl_->target, EBADF);
    bool complete = impl_->cp932.encodeUtf8(utf8, impl_->pending);
    impl_->pending += "\r\n";
    if (impl_->pending.size() >= Impl::chunk) impl_->flush();
    return complete;
}

void TextWriter::commit() {
    if (impl_->fd < 0) fileError("Cannot write", impl_->target, EBADF);
    impl_->flush();
    if (::fsync(impl_->fd) != 0) fileError("Cannot write", impl_->target, errno);
    int fd = impl_->fd;
    impl_->fd = -1;
    if (::close(fd) != 0) fileError("Cannot write", impl_->target, errno);
    if (::rename(impl_->tempPath.c_str(), impl_->target.c_str()) != 0) fileError("Cannot write", impl_->target, errno);
    impl_->committed = true;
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
    if (folder.empty()) fileError("Cannot create folder", folder, ENOENT);
    std::filesystem::path prefix;
    for (const std::filesystem::path& part : folder) {
        prefix /= part;
        struct stat st {};
        if (::stat(prefix.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) fileError("Cannot create folder", folder, ENOTDIR);
            continue;
        }
        if (errno != ENOENT) fileError("Cannot create folder", folder, errno);
        if (::mkdir(prefix.c_str(), 0700) != 0) {
            int e = errno;
            if (e == EEXIST && ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            fileError("Cannot create folder", folder, e);
        }
        // The umask may have narrowed the mode; the folder is exactly private.
        if (::chmod(prefix.c_str(), 0700) != 0) fileError("Cannot create folder", folder, errno);
    }
}

std::filesystem::path currentFolder() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    if (ec) throw FileError(QStringLiteral("Cannot read the current folder: %1").arg(QString::fromStdString(ec.message())));
    return p;
}

std::filesystem::path toPath(const QString& s) { return std::filesystem::path(s.toStdString()); }

QString fromPath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

}  // namespace sys
