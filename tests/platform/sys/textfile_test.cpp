// Tests of code page 932 conversion, whole-file line reading, the atomic CR LF writer and
// private folders, on hand-made bytes in a temporary directory.
#include "platform/sys/errors.h"
#include "platform/sys/textfile.h"
#include "tests/platform/sys/expect_error.h"
#include "tests/support/temp_dir.h"

#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iconv.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The system's message for errno value e, as the file errors carry it.
QString strerrorText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// The view's own length sets how much is written, so NUL bytes inside it reach the file. The
// ASSERT returns from this helper alone; a test that calls it runs on after a failure.
void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Reads byte for byte, so line ends and NUL bytes come back unchanged. A path that cannot be
// opened gives the same empty string as an empty file.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The mask drops the file type bits of st_mode, so the result compares directly with a literal
// such as 0600. If stat fails, the zeroed struct makes the result 0 and the test goes on.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The names in folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    // The iterator leaves out "." and ".." but does list other names with a leading dot, so a
    // writer's temporary file left behind shows up in the comparisons. Its order is unspecified,
    // hence the sort below.
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// ---- Cp932 ----

struct RoundTrip {
    const char* name;
    const char* text;  // UTF-8
    std::string_view bytes;
};

// Two-byte characters can carry a trail byte that means something else alone. 表 is 95 5C, and 5C
// is the ASCII backslash; Ω is 83 B6, and B6 alone is a half-width katakana. The "mixed" row puts
// a real backslash right after 表, so a converter that lost its place between lead and trail would
// show here.
const RoundTrip roundTrips[] = {
    {"ascii", "abc,123 \\~", "abc,123 \\~"},
    {"halfWidthKatakana", "ｱｲｳｴｵﾃﾞｰﾀ", "\xB1\xB2\xB3\xB4\xB5\xC3\xDE\xB0\xC0"},
    {"waveDash", "～", "\x81\x60"},
    {"circledOne", "①", "\x87\x40"},
    {"ibmExtension", "髙", "\xFB\xFC"},
    {"trailBackslash", "表", "\x95\x5C"},
    {"mixed", "a表\\ｱ①", "a\x95\x5C\\\xB1\x87\x40"},
    {"greekOmega", "Ω", "\x83\xB6"},
    {"empty", "", ""},
};

TEST(Cp932, RoundTrips) {
    // One converter serves all the rows in both directions, so state kept from one conversion
    // would spoil a later one.
    sys::Cp932 cp932;
    for (const RoundTrip& c : roundTrips) {
        SCOPED_TRACE(c.name);
        std::optional<QString> text = cp932.decode(c.bytes);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, QString::fromUtf8(c.text));
        std::string bytes;
        EXPECT_TRUE(cp932.encode(QString::fromUtf8(c.text), bytes));
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(Cp932, WaveDashIsFullWidthTilde) {
    sys::Cp932 cp932;
    // The code point is given by number because U+FF5E and the wave dash U+301C look almost alike
    // in source. Other Shift-JIS tables commonly give U+301C for these two bytes.
    EXPECT_EQ(cp932.decode("\x81\x60"), QString(QChar(0xFF5E)));
}

TEST(Cp932, UnencodableCharactersBecomeQuestionMarks) {
    struct Case {
        const char* name;
        const char* text;
        std::string_view bytes;
    };
    // One character gives one question mark, however many UTF-8 bytes or UTF-16 units it takes. In
    // "two", 가 and 😀 each become a single '?', and both 表 around them are still converted.
    const Case cases[] = {
        {"emoji", "a😀b", "a?b"},
        {"hangul", "가", "?"},
        {"two", "表가表😀", "\x95\x5C?\x95\x5C?"},
    };
    sys::Cp932 cp932;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The leading "x" shows that encode appends to the string it is given instead of replacing
        // it, even when it returns false.
        std::string out = "x";
        EXPECT_FALSE(cp932.encode(QString::fromUtf8(c.text), out));
        EXPECT_EQ(out, "x" + std::string(c.bytes));
    }
    std::string out;
    EXPECT_TRUE(cp932.encode(QStringLiteral("表"), out)) << "the converter is usable after a failure";
    EXPECT_EQ(out, "\x95\x5C");
}

TEST(Cp932, InvalidSequencesDecodeToNothing) {
    // One bad sequence refuses the whole input: "ok\xA0ok" gives nullopt, not the four good
    // letters. This differs from encode, which substitutes '?' and carries on.
    const std::string_view cases[] = {
        "\x81",         // lead byte without its trail
        "abc\x81",      // the same at the end of a line
        "\x80",         // unassigned single bytes
        "\xA0",
        "\xFD",
        "\xFF",
        "\x81\x20",     // trail byte out of range
        "\x85\x40",     // unassigned row
        "ok\xA0ok",
    };
    sys::Cp932 cp932;
    for (std::string_view bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
        EXPECT_EQ(cp932.decode(bytes), std::nullopt);
        // A lead byte still pending from a refused input would take 95 as its trail and garble
        // this decode, so it is repeated after each bad case on the same converter.
        EXPECT_EQ(cp932.decode("\x95\x5C"), QStringLiteral("表")) << "the converter is usable after a failure";
    }
}

// Every byte and pair of bytes decodes, and every character encodes, as iconv itself does it.
TEST(Cp932, AgreesWithIconvOnEveryCharacter) {
    // iconv_open takes the target encoding first and the source second.
    iconv_t toUtf8 = iconv_open("UTF-8", "CP932");
    iconv_t fromUtf8 = iconv_open("CP932", "UTF-8");
    // iconv_open reports failure as the value -1 cast to iconv_t, not as a null pointer.
    ASSERT_NE(toUtf8, reinterpret_cast<iconv_t>(-1));
    ASSERT_NE(fromUtf8, reinterpret_cast<iconv_t>(-1));
    // What iconv makes of the whole of bytes, or nullopt when it refuses them.
    auto direct = [](iconv_t cd, std::string bytes) -> std::optional<std::string> {
        // A call without input or output puts the descriptor back in its initial state. It is
        // needed because the call before may have stopped partway through a refused sequence.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // The inputs are at most four bytes long, so 64 bytes leave ample room. A full buffer
        // would also return -1 and be mistaken for a refusal.
        char buffer[64];
        char* in = bytes.data();
        std::size_t inLeft = bytes.size();
        char* to = buffer;
        std::size_t toLeft = sizeof buffer;
        // An input that ends inside a character also returns -1, so a lone lead byte such as 81
        // counts as refused.
        if (iconv(cd, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
        // With no input but a real output buffer, iconv writes out whatever the converter still
        // holds. Without this call a character held back until its successor is seen would be
        // missing from the expected text.
        if (iconv(cd, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
        return std::string(buffer, static_cast<std::size_t>(to - buffer));
    };
    sys::Cp932 cp932;
    int decoded = 0;
    // This gives 128 lead values, each tried alone and with 256 second bytes, 32,896 inputs in
    // all. Where the first byte is a character by itself, the pair is really two characters: B1 B2
    // decodes to ｱｲ.
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        std::vector<std::string> inputs{std::string(1, static_cast<char>(lead))};
        // The braces build a string of exactly two chars, so a trail of 0 is kept as a real byte
        // instead of ending the string.
        for (int trail = 0; trail <= 0xFF; ++trail) inputs.push_back({static_cast<char>(lead), static_cast<char>(trail)});
        for (const std::string& bytes : inputs) {
            std::string out = "x";
            const bool ok = cp932.decodeUtf8(bytes, out);
            const std::optional<std::string> expected = direct(toUtf8, bytes);
            ASSERT_EQ(ok, expected.has_value()) << std::hex << lead << " " << bytes.size();
            if (ok) {
                ASSERT_EQ(out, "x" + *expected) << std::hex << lead;
                ++decoded;
            }
        }
    }
    // Two converters that refused everything would agree perfectly, so the count proves that the
    // comparison also met real characters. The check on encoded below does the same for the other
    // direction.
    EXPECT_GT(decoded, 7000) << "the code page's characters were found";
    int encoded = 0;
    // Each code point up to U+FFFF is tried, then one in every 0x1111. From U+FFFF the next is
    // U+11110 and the last is U+10FFEF, which gives 240 samples above the first plane without
    // walking a million values.
    for (char32_t cp = 0x80; cp <= 0x10FFFF; cp += cp < 0xFFFF ? 1 : 0x1111) {
        // Surrogates are halves of UTF-16 pairs, not characters, and have no valid UTF-8 form to
        // hand to either converter.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const std::string utf8 = QString::fromUcs4(&cp, 1).toStdString();
        std::string out = "x";
        // The "a" after the character shows that encoding goes on past a refused one: the result
        // is then "x?a". The plain iconv call gets the character alone, since it stops at the
        // first refusal.
        const bool ok = cp932.encodeUtf8(utf8 + "a", out);
        const std::optional<std::string> expected = direct(fromUtf8, utf8);
        ASSERT_EQ(ok, expected.has_value()) << std::hex << static_cast<std::uint32_t>(cp);
        ASSERT_EQ(out, "x" + expected.value_or("?") + "a") << std::hex << static_cast<std::uint32_t>(cp);
        encoded += ok ? 1 : 0;
    }
    EXPECT_GT(encoded, 7000);
    iconv_close(toUtf8);
    iconv_close(fromUtf8);
}

// Bytes that are not UTF-8 in a text to encode are each written as '?', as iconv alone did.
TEST(Cp932, MalformedUtf8EncodesAsQuestionMarks) {
    struct Case {
        const char* name;
        std::string_view utf8;
        std::string_view bytes;
    };
    // E8 A1 A8 is 表. Cut after two bytes it yields one '?' in total, not one for each byte, while
    // FF between two whole 表 yields its own '?' and leaves both neighbours intact. The literal
    // "a\x80" is split before "b" because b would otherwise be read as another hex digit of the
    // escape.
    const Case cases[] = {
        {"strayContinuation", "a\x80" "b", "a?b"},
        {"cutSequence", "\xE8\xA1", "?"},
        {"afterAKanji", "\xE8\xA1\xA8\xFF\xE8\xA1\xA8", "\x95\x5C?\x95\x5C"},
    };
    sys::Cp932 cp932;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_FALSE(cp932.encodeUtf8(c.utf8, out));
        EXPECT_EQ(out, c.bytes);
    }
}

// ---- TextReader ----

struct ExpectedLine {
    const char* text;  // UTF-8
    bool valid;
};

// The encoding is what the reader must work out from the bytes; the test does not pass it in.
struct ReadCase {
    const char* name;
    std::string_view bytes;
    sys::Encoding encoding;
    std::vector<ExpectedLine> lines;
};

const std::vector<ReadCase>& readCases() {
    static const std::vector<ReadCase> cases = {
        {"crLf", "a\r\nb\r\n", sys::Encoding::Cp932, {{"a", true}, {"b", true}}},
        {"lfOnly", "a\nb\n", sys::Encoding::Cp932, {{"a", true}, {"b", true}}},
        {"lastLineWithoutEnd", "a\r\nb", sys::Encoding::Cp932, {{"a", true}, {"b", true}}},
        {"emptyFile", "", sys::Encoding::Cp932, {}},
        {"onlyALineEnd", "\r\n", sys::Encoding::Cp932, {{"", true}}},
        {"emptyLinesKept", "a\r\n\r\n\nb\r\n", sys::Encoding::Cp932, {{"a", true}, {"", true}, {"", true}, {"b", true}}},
        {"loneCrEndsALine", "a\r\r\nb\rc\n", sys::Encoding::Cp932, {{"a", true}, {"", true}, {"b", true}, {"c", true}}},
        {"crOnlyFile", "a\rb\rc\r", sys::Encoding::Cp932, {{"a", true}, {"b", true}, {"c", true}}},
        {"crOnlyLastLineOpen", "a\r\rb", sys::Encoding::Cp932, {{"a", true}, {"", true}, {"b", true}}},
        {"allThreeEnds", "a\r\nb\nc\rd\r\n", sys::Encoding::Cp932, {{"a", true}, {"b", true}, {"c", true}, {"d", true}}},
        {"lfCr", "a\n\rb", sys::Encoding::Cp932, {{"a", true}, {"", true}, {"b", true}}},
        {"crLoneCp932", "\x95\x5C\r\xB1\r", sys::Encoding::Cp932, {{"表", true}, {"ｱ", true}}},
        {"cp932Text", "\x95\x5C,\x87\x40\r\n\xB1\xB2\x81\x60\r\n", sys::Encoding::Cp932, {{"表,①", true}, {"ｱｲ～", true}}},
        {"loneLeadByteAtLineEnd", "ok\r\nbad\x81\r\nnext\r\n", sys::Encoding::Cp932,
         {{"ok", true}, {"", false}, {"next", true}}},
        {"unassignedByte", "\xA0\nx", sys::Encoding::Cp932, {{"", false}, {"x", true}}},
        {"utf8Bom", "\xEF\xBB\xBF" "a,表\r\n①～\r\n", sys::Encoding::Utf8, {{"a,表", true}, {"①～", true}}},
        {"utf8BomOnly", "\xEF\xBB\xBF", sys::Encoding::Utf8, {}},
        {"utf8BomLfLastLineOpen", "\xEF\xBB\xBF" "x\ny", sys::Encoding::Utf8, {{"x", true}, {"y", true}}},
        {"utf8Invalid", "\xEF\xBB\xBF" "ok\r\n\xFF\xFE\r\nb\xE8\r\n\xE8\xA1\xA8\r\n", sys::Encoding::Utf8,
         {{"ok", true}, {"", false}, {"", false}, {"表", true}}},
        {"cp932BytesInUtf8File", "\xEF\xBB\xBF\x95\x5C\r\n", sys::Encoding::Utf8, {{"", false}}},
        // Without a byte-order mark: UTF-8 when the whole file is UTF-8, reads as Japanese in
        // UTF-8 and not in code page 932; else code page 932.
        {"utf8WithoutBom", "a,\xE2\x91\xA0\r\n\xE6\x99\xB4,\xE6\x9B\x87\r\n", sys::Encoding::Utf8,
         {{"a,①", true}, {"晴,曇", true}}},
        {"utf8WithoutBomLoneCr", "x\r\xE2\x91\xA0", sys::Encoding::Utf8, {{"x", true}, {"①", true}}},
        {"utf8ValidInBothIsUtf8", "\xE8\xA1\xA8\r\n", sys::Encoding::Utf8, {{"表", true}}},
        {"utf8KanjiAlsoValidCp932", "1,\xE6\x95\xB5\xE5\xAF\xBE\r\n", sys::Encoding::Utf8, {{"1,敵対", true}}},
        {"utf8FourByteCharacter", "\xF0\x9F\x98\x80\n", sys::Encoding::Utf8, {{"😀", true}}},
        {"asciiOnly", "1,a\\~\r\n", sys::Encoding::Cp932, {{"1,a\\~", true}}},
        {"invalidInBoth", "ok\r\n\x81\r\n", sys::Encoding::Cp932, {{"ok", true}, {"", false}}},
        {"cp932LineMakesUtf8Invalid", "\x95\x5C\r\n\xE2\x91\xA0\r\n", sys::Encoding::Cp932,
         {{"表", true}, {"", false}}},
        {"utf8WithOneBrokenLineIsCp932", "\xE6\x95\xB5\r\n\xE6\x95\xB5\xE5\r\n", sys::Encoding::Cp932,
         {{"謨ｵ", true}, {"", false}}},
        {"utf8OverlongIsCp932", "\xC0\xAF\r\n", sys::Encoding::Cp932, {{"ﾀｯ", true}}},
        {"utf8SurrogateIsCp932", "\xED\xA0\x80\r\n", sys::Encoding::Cp932, {{"", false}}},
        {"cp932HalfWidthKatakana", "\xC4\xB3\xB7\xAE\xB3,\x90\xB0\r\n", sys::Encoding::Cp932, {{"ﾄｳｷｮｳ,晴", true}}},
        // Memos of half-width katakana alone are valid UTF-8 too (as "ϲŽ", "ý", "Ҳݶ޽").
        {"cp932KanaMemosValidAsUtf8", "1,\xCF\xB2\xC5\xBD\r\n2,\xC3\xBD\r\n3,\xD2\xB2\xDD\xB6\xDE\xBD\r\n",
         sys::Encoding::Cp932, {{"1,ﾏｲﾅｽ", true}, {"2,ﾃｽ", true}, {"3,ﾒｲﾝｶﾞｽ", true}}},
        {"cp932KanaAsGreekLetters", "\xCE\xDE\r\n", sys::Encoding::Cp932, {{"ﾎﾞ", true}}},
        // UTF-8 Japanese as an editor saves it.
        {"utf8Hiragana", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\r\n", sys::Encoding::Utf8,
         {{"あいうえお", true}}},
        {"utf8KanjiAndKana", "1,2022/10/05,\xE6\x99\xB4\xE3\x82\x8C\r\n", sys::Encoding::Utf8, {{"1,2022/10/05,晴れ", true}}},
        {"utf8HalfWidthKatakana", "\xEF\xBE\x84\xEF\xBD\xB3\xEF\xBD\xB7\xEF\xBD\xAE\xEF\xBD\xB3\r\n", sys::Encoding::Utf8,
         {{"ﾄｳｷｮｳ", true}}},
        {"utf8DegreeAmongKanji", "\xE6\xB0\x97\xE6\xB8\xA9 25\xC2\xB0,\xE2\x84\x83\r\n", sys::Encoding::Utf8,
         {{"気温 25°,℃", true}}},
        {"utf8BeyondTheFirstPlane", "\xF0\xA0\xAE\xB7\xE9\x87\x8E\xE5\xAE\xB6\r\n", sys::Encoding::Utf8, {{"𠮷野家", true}}},
        {"utf8LatinAloneIsCp932", "\xC3\xA9\r\n", sys::Encoding::Cp932, {{"ﾃｩ", true}}},
    };
    return cases;
}

TEST(TextReader, ReadsHandMadeFiles) {
    testsupport::TempDir dir;
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.name);
        fs::path path = dir.path() / (std::string(c.name) + ".csv");
        writeBytes(path, c.bytes);
        sys::TextReader reader(path);
        EXPECT_EQ(reader.encoding(), c.encoding);
        // This must be an ASSERT: with fewer lines than expected, the indexing below would run
        // past the end of the reader's list.
        ASSERT_EQ(reader.lines().size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const sys::Line& line = reader.lines()[i];
            // Line numbers start at 1 and count empty and invalid lines too.
            EXPECT_EQ(line.number, static_cast<int>(i + 1));
            EXPECT_EQ(line.text, QString::fromUtf8(c.lines[i].text)) << "line " << i + 1;
            EXPECT_EQ(line.valid, c.lines[i].valid) << "line " << i + 1;
        }
    }
}

TEST(TextReader, MissingFileRaisesNamingThePath) {
    testsupport::TempDir dir;
    fs::path path = dir.path() / "なし.CSV";
    EXPECT_EQ(systest::messageOf<sys::FileError>([&] { sys::TextReader reader(path); }),
              QStringLiteral("%1 を開けません。ファイルとフォルダがあるか確認してください\n詳細: %2")
                  .arg(sys::fromPath(path), strerrorText(ENOENT)));
}

TEST(TextReader, FolderRaisesNamingThePath) {
    testsupport::TempDir dir;
    // This checks just that the path is named; the exact wording for a folder is compared in
    // OnlyRegularFilesAreRead.
    QString message = systest::messageOf<sys::FileError>([&] { sys::TextReader reader(dir.path()); });
    EXPECT_TRUE(message.contains(sys::fromPath(dir.path()))) << message.toStdString();
}

TEST(TextReader, RefusesFilesThatAreNotText) {
    struct Case {
        const char* name;
        std::string_view bytes;
        sys::NotTextFile::Cause cause;
        // The number is 0 when the cause concerns the file as a whole, as with UTF-16. Otherwise
        // it is the line holding the NUL, counted from 1.
        int line;
        const char* reason;
    };
    using Cause = sys::NotTextFile::Cause;
    const Case cases[] = {
        {"utf16le", "\xFF\xFE" "1\0,\0\r\0\n\0", Cause::Utf16, 0, "は UTF-16 の文字で書かれているので読めません"},
        {"utf16be", "\xFE\xFF\0" "1\0,", Cause::Utf16, 0, "は UTF-16 の文字で書かれているので読めません"},
        {"utf16leWithoutMark", std::string_view("1\0,\0a\0", 6), Cause::NulByte, 1, "の 1 行目に NUL 文字があるので読めません"},
        {"nulInThirdLine", std::string_view("a\r\nb\nc\0d\r\n", 10), Cause::NulByte, 3, "の 3 行目に NUL 文字があるので読めません"},
        {"nulAfterLoneCr", std::string_view("a\rb\0", 4), Cause::NulByte, 2, "の 2 行目に NUL 文字があるので読めません"},
        {"nulStartsALine", std::string_view("a\r\n\0", 4), Cause::NulByte, 2, "の 2 行目に NUL 文字があるので読めません"},
        {"nulAfterUtf8Mark", std::string_view("\xEF\xBB\xBF\0", 4), Cause::NulByte, 1, "の 1 行目に NUL 文字があるので読めません"},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.path() / (std::string(c.name) + ".csv");
        writeBytes(path, c.bytes);
        try {
            sys::TextReader reader(path);
            // Reached when the constructor returns without throwing. An exception of another type
            // is not caught here; it ends the test as a failure.
            ADD_FAILURE() << "read as text";
        } catch (const sys::NotTextFile& e) {
            EXPECT_EQ(e.cause(), c.cause);
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(e.path(), path);
            EXPECT_EQ(e.text(), QStringLiteral("%1 %2。CP932 (Shift-JIS) か UTF-8 の CSV ファイルにしてからもう一度実行してください")
                                    .arg(sys::fromPath(path), QString::fromUtf8(c.reason)));
        }
    }
}

TEST(TextReader, OnlyRegularFilesAreRead) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    // Opening a pipe that has no writer normally blocks, and /dev/zero never ends, so a reader
    // that did not check the file type would hang here instead of failing. The links show that the
    // type is judged on what the link points to.
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"linkToFifo",
         [](const fs::path& p) {
             const fs::path fifo = p.string() + ".fifo";
             ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
             fs::create_symlink(fifo, p);
         }},
        {"linkToDevZero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.path() / (std::string(c.name) + ".CSV");
        // An ASSERT inside make returns from that lambda alone, so the reader below is still tried
        // if the setup fails.
        c.make(path);
        try {
            sys::TextReader reader(path);
            ADD_FAILURE() << "read";
        } catch (const sys::NotTextFile& e) {
            EXPECT_EQ(e.cause(), sys::NotTextFile::Cause::NotRegular);
            EXPECT_EQ(e.text(), QStringLiteral("%1 は普通のファイルではないので読めません。"
                                               "CSV ファイルを置いてからもう一度実行してください")
                                    .arg(sys::fromPath(path)));
        }
    }
}

// ---- TextWriter ----

TEST(TextWriter, WritesCp932WithCrLf) {
    testsupport::TempDir dir;
    fs::path path = dir.path() / "out.CSV";
    {
        sys::TextWriter writer(path);
        EXPECT_TRUE(writer.writeLine(QStringLiteral("a,表")));
        EXPECT_TRUE(writer.writeLine(QStringLiteral("ｱｲ")));
        // A null QString is written as an empty line, CR LF alone, not skipped.
        EXPECT_TRUE(writer.writeLine(QString()));
        EXPECT_TRUE(writer.writeLine(QStringLiteral("①～髙")));
        // The false result reports the substitution, not a lost line: x?y is still written and the
        // commit below still succeeds.
        EXPECT_FALSE(writer.writeLine(QStringLiteral("x😀y")));
        writer.commit();
    }
    EXPECT_EQ(readBytes(path), "a,\x95\x5C\r\n\xB1\xB2\r\n\r\n\x87\x40\x81\x60\xFB\xFC\r\nx?y\r\n");
    EXPECT_EQ(modeOf(path), 0600u);
    // After the commit nothing but the target may remain in the folder, so the writer's temporary
    // file must be gone.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.CSV"});
}

TEST(TextWriter, NoLinesMakeAnEmptyFile) {
    testsupport::TempDir dir;
    fs::path path = dir.path() / "empty.CSV";
    sys::TextWriter writer(path);
    // A commit without lines gives a file of zero bytes, not one holding a lone CR LF.
    writer.commit();
    EXPECT_EQ(readBytes(path), "");
}

TEST(TextWriter, ReplacesAnExistingFileAsPrivate) {
    testsupport::TempDir dir;
    fs::path path = dir.path() / "old.CSV";
    writeBytes(path, "old\r\n");
    // The mode is set explicitly so that the umask of the test run cannot decide it. Starting from
    // 0644 and ending at 0600 shows that the new file does not take over the mode of the old one.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    sys::TextWriter writer(path);
    writer.writeLine(QStringLiteral("new"));
    writer.commit();
    EXPECT_EQ(readBytes(path), "new\r\n");
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(TextWriter, WithoutCommitLeavesTheOldFile) {
    testsupport::TempDir dir;
    fs::path path = dir.path() / "keep.CSV";
    writeBytes(path, "old\r\n");
    {
        sys::TextWriter writer(path);
        writer.writeLine(QStringLiteral("new"));
    }
    EXPECT_EQ(readBytes(path), "old\r\n");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"keep.CSV"});
    {
        // The same with a target that did not exist before: giving up must not create it, not even
        // empty.
        sys::TextWriter writer(dir.path() / "never.CSV");
        writer.writeLine(QStringLiteral("x"));
    }
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"keep.CSV"});
}

TEST(TextWriter, RemovesOnlyTheLeftoversOfItsOwnFile) {
    struct Case {
        const char* name;
        bool removed;
    };
    // A leftover is named with a dot, the target's full name, another dot and exactly six ASCII
    // letters or digits. ".天気.CSV.ab.def" has six characters after the name but one is a dot, so
    // it stays. Loosening this pattern would delete files that belong to others.
    const Case cases[] = {
        {".天気.CSV.aZ09xY", true},
        {".天気.CSV.000000", true},
        {".天気.CSV.abcde", false},     // five characters
        {".天気.CSV.abcdefg", false},   // seven
        {".天気.CSV.ab-def", false},    // not a letter or digit
        {".天気.CSV.ab.def", false},
        {"天気.CSV.abcdef", false},     // no leading dot
        {".日長.CSV.abcdef", false},    // another file's
        {".天気.CSVX.abcdef", false},
        {"..天気.CSV.abcdef", false},
        {".天気.csv.abcdef", false},    // names differ in case
    };
    testsupport::TempDir dir;
    const fs::path target = dir.path() / "天気.CSV";
    writeBytes(target, "old\r\n");
    for (const Case& c : cases) writeBytes(dir.path() / c.name, "partial");
    // "folder" and "linked" are six letters each, so both names fit the leftover pattern. What
    // saves the two entries is their type, which must therefore be checked along with the name.
    fs::create_directory(dir.path() / ".天気.CSV.folder");            // not a regular file
    fs::create_symlink(dir.path() / "天気.CSV", dir.path() / ".天気.CSV.linked");
    {
        sys::TextWriter writer(target);
        writer.writeLine(QStringLiteral("new"));
        writer.commit();
    }
    EXPECT_EQ(readBytes(target), "new\r\n");
    for (const Case& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(dir.path() / ".天気.CSV.folder"));
    // is_symlink looks at the link itself, so this proves that the link was not removed; its
    // target was replaced by the commit and exists either way.
    EXPECT_TRUE(fs::is_symlink(dir.path() / ".天気.CSV.linked"));
}

TEST(TextWriter, LeavesTheFileOfAWriterStillWriting) {
    testsupport::TempDir dir;
    const fs::path target = dir.path() / "天気.CSV";
    sys::TextWriter first(target);
    first.writeLine(QStringLiteral("first"));
    {
        // The second writer's temporary file and cleanup must leave the first writer's file alone,
        // although both serve the same target and the names follow the same pattern. If it were
        // removed, first.commit() below would have nothing to put in place.
        sys::TextWriter second(target);
        second.writeLine(QStringLiteral("second"));
        second.commit();
    }
    EXPECT_EQ(readBytes(target), "second\r\n");
    // The later commit wins as a whole: the file holds the first writer's line alone, not a mix of
    // both.
    first.commit();
    EXPECT_EQ(readBytes(target), "first\r\n");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"天気.CSV"});
}

TEST(TextWriter, MissingFolderRaisesNamingThePath) {
    testsupport::TempDir dir;
    fs::path path = dir.path() / "none" / "y.CSV";
    // The constructor itself raises, before a line is written, and the message names the target
    // the caller asked for.
    EXPECT_EQ(systest::messageOf<sys::FileError>([&] { sys::TextWriter writer(path); }),
              QStringLiteral("%1 に書き込めません。ファイルとフォルダがあるか確認してください\n詳細: %2")
                  .arg(sys::fromPath(path), strerrorText(ENOENT)));
}

TEST(TextWriter, FailedRenameRaisesAndCleansUp) {
    testsupport::TempDir dir;
    fs::path path = dir.path() / "folder";
    fs::create_directory(path);
    // A folder with something inside stands at the target path. The writer can still be created,
    // since its parent folder is writable; the failure comes when commit tries to rename a file
    // over the folder.
    fs::create_directory(path / "inside");
    {
        sys::TextWriter writer(path);
        writer.writeLine(QStringLiteral("x"));
        QString message = systest::messageOf<sys::FileError>([&] { writer.commit(); });
        // Only the start of the message is compared, because what follows depends on the errno the
        // system picks for the failed rename.
        EXPECT_TRUE(message.startsWith(QStringLiteral("%1 に書き込めません。").arg(sys::fromPath(path))))
            << message.toStdString();
    }
    // The writer is destroyed by now, so a temporary file surviving the failed commit would be
    // listed here.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"folder"});
}

TEST(TextWriter, ReadOnlyFolderRaisesPermissionDenied) {
    // Permission bits do not stop root, so the writer would succeed there and the expected error
    // would never come.
    if (::geteuid() == 0) GTEST_SKIP() << "root is never denied";
    testsupport::TempDir dir;
    fs::path folder = dir.path() / "ro";
    fs::create_directory(folder);
    // Mode 0500 allows listing and entering the folder but not creating a file in it, which is
    // what the writer needs first.
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    fs::path path = folder / "y.CSV";
    EXPECT_EQ(systest::messageOf<sys::FileError>([&] { sys::TextWriter writer(path); }),
              QStringLiteral("%1 に書き込めません。ファイルとフォルダの権限を確認してください\n詳細: %2")
                  .arg(sys::fromPath(path), strerrorText(EACCES)));
    ::chmod(folder.c_str(), 0700);
}

TEST(TextFiles, ManyLinesRoundTrip) {
    testsupport::TempDir dir;
    fs::path path = dir.path() / "big.CSV";
    constexpr int count = 100000;
    {
        sys::TextWriter writer(path);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(writer.writeLine(QStringLiteral("%1,2022/01/05,ｱｲｳ表①,%2").arg(i).arg(i * 7)));
        writer.commit();
    }
    sys::TextReader reader(path);
    ASSERT_EQ(reader.lines().size(), static_cast<std::size_t>(count));
    // The first two lines, the middle and the last stand for the whole, since the size is already
    // checked. For i = 50000 the line number is 50001 and the last field is 350000.
    for (int i : {0, 1, count / 2, count - 1}) {
        const sys::Line& line = reader.lines()[static_cast<std::size_t>(i)];
        EXPECT_EQ(line.number, i + 1);
        EXPECT_TRUE(line.valid);
        EXPECT_EQ(line.text, QStringLiteral("%1,2022/01/05,ｱｲｳ表①,%2").arg(i).arg(i * 7));
    }
}

// Every pair of half-width katakana and the kana-only memos, in files as the writer writes them,
// read back as written: many of them are valid UTF-8 as well.
TEST(TextFiles, HalfWidthKatakanaRoundTrip) {
    testsupport::TempDir dir;
    const fs::path path = dir.path() / "kana.CSV";
    const QStringList memos = {QStringLiteral("ﾏｲﾅｽ"), QStringLiteral("ﾃｽ"), QStringLiteral("ﾒｲﾝｶﾞｽ")};
    // Each line starts with "1,", which is plain ASCII and gives no hint of the encoding, so the
    // reader must decide from the katakana alone.
    auto expectReadBack = [&](const QStringList& lines) {
        sys::TextReader reader(path);
        EXPECT_EQ(reader.encoding(), sys::Encoding::Cp932);
        ASSERT_EQ(reader.lines().size(), static_cast<std::size_t>(lines.size()));
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_EQ(reader.lines()[static_cast<std::size_t>(i)].text, QStringLiteral("1,") + lines[i]);
    };
    // The memos through the writer itself, each alone as a one-row table writes it, and together.
    auto write = [&](const QStringList& lines) {
        sys::TextWriter writer(path);
        for (const QString& l : lines) ASSERT_TRUE(writer.writeLine(QStringLiteral("1,") + l));
        writer.commit();
    };
    for (const QString& memo : memos) {
        SCOPED_TRACE(memo.toStdString());
        write({memo});
        expectReadBack({memo});
    }
    write(memos);
    expectReadBack(memos);
    // Every pair in a file of the writer's bytes (code page 932 and CR LF): each pair that is
    // valid UTF-8 (a lead 0xC2 to 0xDF, then 0xA1 to 0xBF) alone in its file, the others together.
    sys::Cp932 cp932;
    // Inside this test the lambda hides the helper of the same name. It encodes the lines itself,
    // relying on encode appending, so that each row builds up in one string.
    auto writeBytes = [&](const QStringList& lines) {
        std::string bytes;
        for (const QString& l : lines) {
            bytes += "1,";
            ASSERT_TRUE(cp932.encode(l, bytes));
            bytes += "\r\n";
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    QStringList others;
    // There are 63 by 63 pairs, 3,969 in all. Of these, 30 leads by 31 trails, or 930, go into
    // files of their own; the other 3,039 share one file at the end.
    for (char16_t first = 0xFF61; first <= 0xFF9F; ++first)
        for (char16_t second = 0xFF61; second <= 0xFF9F; ++second) {
            // Half-width katakana U+FF61 to U+FF9F are the bytes 0xA1 to 0xDF.
            const int lead = first - 0xFF61 + 0xA1;
            const int trail = second - 0xFF61 + 0xA1;
            const QString pair = QString(QChar(first)) + QChar(second);
            // For ﾃｽ, U+FF83 gives the lead C3 and U+FF7D the trail BD, so the pair is tested
            // alone. ｱｱ is B1 B1 and joins the others. Mixing them would weaken the test: a single
            // pair that is not UTF-8 rules out UTF-8 for its whole file, and the ambiguous pairs
            // would no longer be put to the question.
            if (lead < 0xC2 || trail > 0xBF) {
                others << pair;
                continue;
            }
            SCOPED_TRACE(pair.toStdString());
            writeBytes({pair});
            expectReadBack({pair});
        }
    writeBytes(others);
    expectReadBack(others);
}

// ---- Folders and paths ----

TEST(Folders, EnsureFolderCreatesNestedPrivateFolders) {
    testsupport::TempDir dir;
    // A fixed umask makes the modes below predictable. Folders made with the usual 0777 would come
    // out as 0755 under it, so the 0700 found later must be asked for by ensureFolder.
    mode_t old = ::umask(022);
    fs::path existing = dir.path() / "shared";
    fs::create_directory(existing);
    ::chmod(existing.c_str(), 0755);
    fs::path deep = existing / "a" / "b" / "c";
    sys::ensureFolder(deep);
    EXPECT_TRUE(fs::is_directory(deep));
    // Only folders that ensureFolder creates become private. Tightening one that already exists
    // could lock out others who share it.
    EXPECT_EQ(modeOf(existing), 0755u) << "an existing folder keeps its mode";
    EXPECT_EQ(modeOf(existing / "a"), 0700u);
    EXPECT_EQ(modeOf(existing / "a" / "b"), 0700u);
    EXPECT_EQ(modeOf(deep), 0700u);
    sys::ensureFolder(deep);  // already there: nothing to do
    // The check below looks for this folder under dir.path(), so the test relies on TempDir having
    // made its folder the current one.
    sys::ensureFolder(fs::path("rel") / "x/");  // relative to the current folder, trailing slash
    EXPECT_EQ(modeOf(dir.path() / "rel" / "x"), 0700u);
    ::umask(old);
}

TEST(Folders, EnsureFolderThroughAFileRaisesNamingThePath) {
    testsupport::TempDir dir;
    writeBytes(dir.path() / "file", "x");
    // A regular file stands where a parent folder is needed, so the system answers ENOTDIR. The
    // message names the whole folder asked for, not the file in the way.
    fs::path path = dir.path() / "file" / "sub";
    EXPECT_EQ(systest::messageOf<sys::FileError>([&] { sys::ensureFolder(path); }),
              QStringLiteral("フォルダ %1 を作れません。同じ名前のファイルをどけてからもう一度実行してください\n詳細: %2")
                  .arg(sys::fromPath(path), strerrorText(ENOTDIR)));
}

TEST(Folders, CurrentFolderIsTheProcessDirectory) {
    testsupport::TempDir dir;
    // equivalent compares the file system objects, not the spelling, so a temporary folder reached
    // through a symbolic link still matches.
    EXPECT_TRUE(fs::equivalent(sys::currentFolder(), dir.path()));
}

TEST(Paths, Utf8FileNames) {
    testsupport::TempDir dir;
    QString name = QStringLiteral("データ構造/tbl.csv");
    fs::path path = sys::toPath(name);
    EXPECT_EQ(path.string(), std::string("データ構造/tbl.csv"));
    EXPECT_EQ(sys::fromPath(path), name);
    // The folder has to exist before writeBytes, since an ofstream creates a file but not its
    // parent folders. The path is relative and resolves against the current folder.
    sys::ensureFolder(sys::toPath(QStringLiteral("データ構造")));
    writeBytes(path, "\x95\x5C\r\n");
    sys::TextReader reader(sys::toPath(name));
    ASSERT_EQ(reader.lines().size(), 1u);
    EXPECT_EQ(reader.lines()[0].text, QStringLiteral("表"));
}

}  // namespace
