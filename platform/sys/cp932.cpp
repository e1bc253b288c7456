// Code page 932 through tables filled by asking iconv one character at a time; what the tables
// cannot hold goes through iconv whole.
#include "platform/sys/cp932.h"

#include "platform/sys/errors.h"
#include "platform/sys/utf8.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace sys {

namespace {

// An open iconv descriptor, closed on destruction.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw Error(QString(),
                        QStringLiteral("文字コードを変換できません (%1 から %2)").arg(QLatin1String(from), QLatin1String(to)),
                        QStringLiteral("システムに日本語の文字コード変換 (glibc の iconv) が入っているか確認してください"),
                        errnoText(errno));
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
        const std::size_t skip = utf8::illFormedLength(in, inLeft);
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
    if (utf8::isAscii(bytes)) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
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
                utf8::sequence(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)));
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

}  // namespace sys
