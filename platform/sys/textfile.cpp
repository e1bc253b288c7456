// Code page 932 text with glibc iconv's characters, whole-file line reading of regular files
// (CP932, or UTF-8 after a BOM or where the file is UTF-8 beyond ASCII), the atomic CR LF writer,
// private folders and UTF-8 paths.
#include "platform/sys/textfile.h"

#include "platform/sys/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <tuple>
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

// The length of the ill-formed UTF-8 sequence at in (inLeft bytes): its first byte and the
// continuation bytes that follow it, no more than its first byte announces; a stray byte alone.
std::size_t illFormedLength(const char* in, std::size_t inLeft) {
    const auto lead = static_cast<unsigned char>(in[0]);
    const std::size_t announced = lead >= 0xF0 && lead <= 0xF7 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t n = 1;
    while (n < announced && n < inLeft && (static_cast<unsigned char>(in[n]) & 0xC0) == 0x80) ++n;
    return n;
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

namespace {

// A table entry of a character's bytes: up to three bytes packed from the lowest, their count
// above them. The other entries say what else iconv answered.
constexpr std::uint32_t kUnasked = 0;          // iconv not asked yet
constexpr std::uint32_t kInvalid = 1;          // not a character (decoding) or none (encoding)
constexpr std::uint32_t kLead = 2;             // decoding: the first byte of a pair
constexpr std::uint32_t kOther = 3;            // anything else: the whole text goes through iconv

constexpr std::uint32_t packed(const char* bytes, std::size_t n) {
    std::uint32_t e = static_cast<std::uint32_t>(n) << 24;
    for (std::size_t i = 0; i < n; ++i) e |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return e;
}

// What iconv makes of one character's bytes: its packed output, kInvalid for EILSEQ, kLead for
// input that is only the start of a character, kOther for output longer than three bytes.
std::uint32_t ask(iconv_t cd, const char* bytes, std::size_t n) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* in = const_cast<char*>(bytes);
    std::size_t inLeft = n;
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    if (iconv(cd, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1))
        return errno == EINVAL ? kLead : errno == EILSEQ ? kInvalid : kOther;
    if (iconv(cd, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) return kOther;
    const std::size_t produced = static_cast<std::size_t>(to - buffer);
    if (produced == 0 || produced > 3) return kOther;
    return packed(buffer, produced);
}

// Copies the run of ASCII bytes at p (before end) to to, eight at a time where it can; both
// move past it.
inline void copyAscii(const unsigned char*& p, const unsigned char* end, char*& to) {
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL) break;
        std::memcpy(to, &word, 8);
        p += 8;
        to += 8;
    }
    while (p < end && *p < 0x80) *to++ = static_cast<char>(*p++);
}

// The length of the run of ASCII bytes at the start of bytes.
std::size_t asciiRun(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ULL) break;
        i += 8;
    }
    while (i < n && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    return i;
}

// The code point of the well-formed UTF-8 sequence at the start of bytes and its length, or a
// length of 0 when the sequence is not one (stray or missing continuation byte, overlong form,
// surrogate, beyond U+10FFFF).
std::pair<char32_t, std::size_t> utf8Sequence(std::string_view bytes) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = b(0);
    std::size_t n;
    char32_t cp;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) n = 2, cp = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) n = 3, cp = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) n = 4, cp = lead & 0x07, least = 0x10000;
    else return {0, 0};
    if (bytes.size() < n) return {0, 0};
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, n};
}

// Whether bytes are well-formed UTF-8, and whether they hold a character beyond ASCII.
struct Utf8Scan {
    bool valid = true;
    bool beyondAscii = false;
};

Utf8Scan scanUtf8(std::string_view bytes) {
    Utf8Scan scan;
    std::size_t i = 0;
    while (true) {
        i += asciiRun(bytes.substr(i));
        if (i == bytes.size()) return scan;
        const std::size_t n = utf8Sequence(bytes.substr(i)).second;
        if (n == 0) {
            scan.valid = false;
            return scan;
        }
        scan.beyondAscii = true;
        i += n;
    }
}

}  // namespace

struct Cp932::Impl {
    IconvHandle toUtf8{"UTF-8", "CP932"};
    IconvHandle fromUtf8{"CP932", "UTF-8"};
    std::string buffer;  // slow decode output, reused between calls
    // Decoding: the UTF-8 of each byte from 0x80, and of each pair by (lead - 0x80) * 256 + trail.
    std::uint32_t single[128] = {};
    std::vector<std::uint32_t> pairs;
    // Encoding: the code page 932 bytes of each character of the Basic Multilingual Plane.
    std::vector<std::uint32_t> chars;

    std::uint32_t singleEntry(unsigned char byte) {
        std::uint32_t& e = single[byte - 0x80];
        if (e == kUnasked) {
            const char c = static_cast<char>(byte);
            e = ask(toUtf8.get(), &c, 1);
        }
        return e;
    }
    std::uint32_t pairEntry(unsigned char lead, unsigned char trail) {
        if (pairs.empty()) pairs.assign(128 * 256, kUnasked);
        std::uint32_t& e = pairs[static_cast<std::size_t>(lead - 0x80) * 256 + trail];
        if (e == kUnasked) {
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            e = ask(toUtf8.get(), bytes, 2);
            if (e == kLead) e = kOther;
        }
        return e;
    }
    // The bytes of one character given as its code point and its UTF-8; never more bytes than
    // its UTF-8 has (kOther instead).
    std::uint32_t charEntry(char32_t cp, std::string_view utf8) {
        auto askFor = [&] {
            const std::uint32_t e = ask(fromUtf8.get(), utf8.data(), utf8.size());
            return e == kLead || (e > kOther && (e >> 24) > utf8.size()) ? kOther : e;
        };
        if (cp > 0xFFFF) return askFor();
        if (chars.empty()) chars.assign(0x10000, kUnasked);
        std::uint32_t& e = chars[cp];
        if (e == kUnasked) e = askFor();
        return e;
    }

    // The whole text through iconv, for what the tables do not hold.
    bool decodeSlow(std::string_view bytes, std::string& out) {
        // One CP932 byte becomes at most three UTF-8 bytes (half-width katakana), two at most three.
        buffer.resize(bytes.size() * 3 + 4);
        toUtf8.reset();
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        char* to = buffer.data();
        std::size_t toLeft = buffer.size();
        if (iconv(toUtf8.get(), &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) return false;
        if (iconv(toUtf8.get(), nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) return false;
        out.append(buffer.data(), static_cast<std::size_t>(to - buffer.data()));
        return true;
    }
    bool encodeSlow(std::string_view view, std::string& out);
};

bool Cp932::Impl::encodeSlow(std::string_view view, std::string& out) {
    // Every UTF-8 sequence becomes at most as many CP932 bytes as it had.
    std::size_t start = out.size();
    out.resize(start + view.size() + 16);
    fromUtf8.reset();
    char* in = const_cast<char*>(view.data());
    std::size_t inLeft = view.size();
    std::size_t written = start;
    bool complete = true;
    while (inLeft > 0) {
        char* to = out.data() + written;
        std::size_t toLeft = out.size() - written;
        std::size_t r = iconv(fromUtf8.get(), &in, &inLeft, &to, &toLeft);
        int e = errno;
        written = static_cast<std::size_t>(to - out.data());
        if (r != static_cast<std::size_t>(-1)) continue;
        if (e == E2BIG) {
            out.resize(out.size() + inLeft + 16);
            continue;
        }
        // EILSEQ (a character CP932 lacks, or bytes that are not UTF-8) or EINVAL (a sequence
        // cut at the end): skip the one character and write '?'.
        const std::size_t skip = illFormedLength(in, inLeft);
        in += skip;
        inLeft -= skip;
        if (written == out.size()) out.resize(out.size() + inLeft + 16);
        out[written++] = '?';
        complete = false;
        fromUtf8.reset();
    }
    out.resize(written);
    return complete;
}

Cp932::Cp932() : impl_(std::make_unique<Impl>()) {}

Cp932::~Cp932() = default;

std::optional<QString> Cp932::decode(std::string_view bytes) {
    if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::string out;
    if (!decodeUtf8(bytes, out)) return std::nullopt;
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

bool Cp932::decodeUtf8(std::string_view bytes, std::string& out) {
    // A byte becomes at most three bytes of UTF-8 (half-width katakana), a pair at most three.
    const std::size_t start = out.size();
    out.resize(start + 3 * bytes.size());
    char* to = out.data() + start;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            copyAscii(p, end, to);
            continue;
        }
        std::uint32_t e = impl_->singleEntry(*p);
        std::size_t used = 1;
        if (e == kLead) {
            if (end - p < 2) e = kInvalid;
            else e = impl_->pairEntry(p[0], p[1]);
            used = 2;
        }
        if (e == kInvalid || e == kOther) {
            out.resize(start);
            return e == kOther && impl_->decodeSlow(bytes, out);
        }
        to[0] = static_cast<char>(e & 0xFF);
        to[1] = static_cast<char>((e >> 8) & 0xFF);
        to[2] = static_cast<char>((e >> 16) & 0xFF);
        to += e >> 24;
        p += used;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return true;
}

bool Cp932::encode(const QString& text, std::string& out) {
    const QByteArray utf8 = text.toUtf8();
    return encodeUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), out);
}

bool Cp932::encodeUtf8(std::string_view view, std::string& out) {
    // No character takes more bytes in code page 932 than in UTF-8 (charEntry sees to it).
    const std::size_t start = out.size();
    out.resize(start + view.size());
    char* to = out.data() + start;
    const auto* p = reinterpret_cast<const unsigned char*>(view.data());
    const auto* end = p + view.size();
    bool complete = true;
    while (p < end) {
        if (*p < 0x80) {
            copyAscii(p, end, to);
            continue;
        }
        char32_t cp;
        std::size_t length;
        if (*p >= 0xE1 && *p <= 0xEF && *p != 0xED && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            // The common case of Japanese text, never overlong nor a surrogate.
            cp = (static_cast<char32_t>(*p & 0x0F) << 12) | (static_cast<char32_t>(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            length = 3;
        } else {
            std::tie(cp, length) =
                utf8Sequence(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)));
        }
        const std::uint32_t e =
            length == 0 ? kOther : impl_->charEntry(cp, std::string_view(reinterpret_cast<const char*>(p), length));
        if (e == kOther) {
            out.resize(static_cast<std::size_t>(to - out.data()));
            return impl_->encodeSlow(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)), out) &&
                   complete;
        }
        if (e == kInvalid) {
            *to++ = '?';
            complete = false;
        } else {
            to[0] = static_cast<char>(e & 0xFF);
            if ((e >> 24) == 2) to[1] = static_cast<char>((e >> 8) & 0xFF);
            to += e >> 24;
        }
        p += length;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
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
        forEachLine(data.substr(bom.size()), [&](std::string_view bytes) { keep(data, bytes, scanUtf8(bytes).valid); });
        return;
    }
    const Utf8Scan scan = scanUtf8(data);
    if (scan.valid) {
        // UTF-8 with a character beyond ASCII, or ASCII, which is the same in code page 932.
        if (scan.beyondAscii) encoding_ = Encoding::Utf8;
        forEachLine(data, [&](std::string_view bytes) { keep(data, bytes, true); });
        return;
    }
    std::string decoded;
    decoded.reserve(2 * data.size() + 64);
    Cp932 cp932;
    forEachLine(data, [&](std::string_view bytes) {
        const std::size_t begin = decoded.size();
        const bool valid = cp932.decodeUtf8(bytes, decoded);
        if (!valid) decoded.resize(begin);
        utf8Lines_.push_back({static_cast<int>(utf8Lines_.size()) + 1, begin, decoded.size() - begin, valid});
    });
    text_ = std::move(decoded);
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
