// Text files line by line: read as code page 932 (or UTF-8 after a byte-order mark, or when the
// file reads as Japanese only in UTF-8), written as code page 932 with CR LF, with the
// characters of glibc iconv "CP932". Writes go to a temporary file that replaces the target only
// when complete; new files are private to their owner. The conversion is cp932.h, the folders
// and paths folders.h, both included here for the callers.
#pragma once

#include "platform/sys/cp932.h"
#include "platform/sys/errors.h"
#include "platform/sys/folders.h"

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// The encoding a file was read in.
enum class Encoding { Cp932, Utf8 };

// One line of a file as read: its number from 1, its text, and whether its bytes were valid
// (the text of an invalid line is empty).
struct Line {
    int number = 0;
    QString text;
    bool valid = true;
};

// The same line as UTF-8 bytes of the reader's text (TextReader::utf8).
struct Utf8Line {
    int number = 0;
    std::size_t begin = 0;
    std::size_t size = 0;
    bool valid = true;
};

// A file refused whole before any of its lines is used: not a regular file, or not text.
class NotTextFile : public FileError {
public:
    enum class Cause {
        NotRegular,  // a folder, FIFO, device or socket
        Utf16,       // begins with a UTF-16 byte-order mark
        NulByte,     // holds a NUL byte (UTF-16 or UTF-32 without a mark, a binary file)
    };
    // The error for the file at path; line is the line of the first NUL byte, else 0.
    NotTextFile(const std::filesystem::path& path, Cause cause, int line = 0);
    const std::filesystem::path& path() const { return path_; }
    Cause cause() const { return cause_; }
    int line() const { return line_; }

private:
    std::filesystem::path path_;
    Cause cause_;
    int line_;
};

// Reads a whole text file into lines. A line ends at CR LF, LF or a lone CR; a final line
// without a line end counts, nothing after the last line end does. A file that begins with the
// UTF-8 byte-order mark is UTF-8; a file without it is code page 932 unless it is valid UTF-8
// throughout, its UTF-8 reading is plausible Japanese and its code page 932 reading is not
// (japanese_text.h): so every file written in code page 932 reads back as written, half-width
// katakana that happen to be valid UTF-8 included, and UTF-8 Japanese from an editor reads as
// UTF-8. Only regular files are read (a FIFO or device is refused without
// waiting on it). Raises NotTextFile for a file that is not regular, begins with a UTF-16
// byte-order mark or holds a NUL byte, and FileError naming the path when the file cannot be
// opened or read.
class TextReader {
public:
    // Opens and decodes the file at path.
    explicit TextReader(const std::filesystem::path& path);
    // The encoding the file was decoded from.
    Encoding encoding() const { return encoding_; }
    // The lines, in order (made from the UTF-8 lines at the first call).
    const std::vector<Line>& lines() const;
    // The lines as UTF-8, in order: the fast way through a long file.
    const std::vector<Utf8Line>& utf8Lines() const { return utf8Lines_; }
    // The UTF-8 bytes of a line of utf8Lines().
    std::string_view utf8(const Utf8Line& line) const { return std::string_view(text_).substr(line.begin, line.size); }

private:
    Encoding encoding_ = Encoding::Cp932;
    std::string text_;  // the file's text as UTF-8 (the bytes of an invalid line left out)
    std::vector<Utf8Line> utf8Lines_;
    mutable std::optional<std::vector<Line>> lines_;
};

// Writes a code page 932 file with CR LF after every line. The lines go to a temporary file
// ".NAME.XXXXXX" in the target's folder (mode 0600, locked while it is written); commit()
// renames it over the target. A writer destroyed without commit() removes its temporary file and
// leaves the target as it was; the temporary files of a writer that was killed are removed by
// the next writer of the same target.
class TextWriter {
public:
    // Removes the unlocked temporary files of earlier writers of path, then creates its own
    // beside path; raises FileError naming the path.
    explicit TextWriter(const std::filesystem::path& path);
    ~TextWriter();
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    // Writes text and CR LF; returns false when a character could not be held (written as '?').
    bool writeLine(const QString& text);
    // The same for a line given as UTF-8 bytes.
    bool writeLineUtf8(std::string_view utf8);
    // Flushes, closes and renames over the target; raises FileError naming the path.
    void commit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sys
