// The CSV transfer of every program: writes a table to its code page 932 file in the program's
// CSV folder and reads such a file back in place of the table's rows.
#pragma once

#include "framework/record_form.h"
#include "platform/sys/textfile.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string_view>
#include <vector>

namespace framework {

// One table of a program's CSV tab: its two modes, file and the order of the rows written, and
// the integer columns that hold sums beyond 32 bits (read back as 64-bit whole numbers, as the
// program stored them).
struct CsvTable {
    int writeMode;
    int readMode;
    QString table;
    QString file;
    QString order;
    QStringList sums = {};
};

// How a program transfers: its folder, tables, messages and the order of its steps.
struct CsvProgram {
    enum class Style {
        OpenFirst,   // open the file to read before the question
        AskFirst,    // check the file exists and ask first, then the file; close qw before writing
    };
    QString folder;               // below the current directory, such as "天気/CSV"
    std::vector<CsvTable> tables;
    Style style = Style::OpenFirst;
    QString writeDone;            // the first line of the one message after a write
    QString readMissing;          // AskFirst: the message for a missing file, before the path
    QString readQuestion;
    QString readDone;             // the first line of the one message after a read
};

// The transfer settings of each program.
CsvProgram mirtaCsv();
CsvProgram bolkCsv();
CsvProgram solluxCsv();

// What a read stored and skipped.
struct CsvReadResult {
    bool done = false;      // false when the table was left as it was: the user answered No, the
                            // file was refused, or no line could be stored
    int stored = 0;
    QStringList skipped;    // "line N: reason"
};

// What a write wrote, and the values that will not read back as they are.
struct CsvWriteResult {
    int rows = 0;
    QStringList lossy;      // "row N, COLUMN: reason"
};

class CsvTransfer {
public:
    CsvTransfer(RecordForm& form, CsvProgram program);

    // Runs a mode of the program's CSV tab: odd modes write, even modes read. The question and
    // one closing message (csvDoneMessage: the file and the rows written or read) go through the
    // dialogs; failures raise.
    void run(int id);

    // The folder of the program's CSV files, created with its parents when missing.
    QString folder() const;
    // Writes the table to the file (the rows in the given order); no messages.
    CsvWriteResult writeTable(const QString& table, const QString& order, const QString& path);
    // Replaces the table's rows by the lines of the file, in one transaction: empty lines are
    // passed over; lines that cannot be stored (fewer values than the table has columns, a
    // value the column refuses) are skipped; no messages. A file without any line that can be
    // stored changes nothing.
    CsvReadResult readTable(const QString& table, const QString& path);

    const CsvReadResult& lastRead() const { return lastRead_; }
    const CsvWriteResult& lastWrite() const { return lastWrite_; }

private:
    void write(const CsvTable& t);
    CsvWriteResult writeRows(const QString& table, const QString& order, sys::TextWriter& file);
    // Stores the file's lines in place of the table's rows; when lines were refused, accept (if
    // given) decides before anything is committed whether the rest replaces the table.
    CsvReadResult store(const QString& table, const sys::TextReader& file,
                        const std::function<bool(const CsvReadResult&)>& accept);
    void read(const CsvTable& t);
    // A value of a line as a person finds it: the column's caption and its place on the line
    // ("運用益 (4 番目の項目)").
    QString field(const QString& table, const std::vector<ColumnDef>& cols, int k) const;

    RecordForm& form_;
    CsvProgram program_;
    CsvReadResult lastRead_;
    CsvWriteResult lastWrite_;
    QString readFile_;  // the file name store() reads, for the words of its undo step
};

// The one message that ends a write or a read: done (the program's words, without the blanks
// around them), the file as the user would type its path, and the count of rows.
QString csvDoneMessage(const QString& done, const QString& path, const QString& count);
// The CSV tab's sentence naming the folder of the files: "<the current folder, as the user would
// type it> 以下の <folder> 内のﾌｧｲﾙを読み書きします".
QString csvFolderSentence(const QString& folder);

// Splits one line into n values: the first n-1 at the first commas in turn (empty when no comma
// is left), the rest of the line into the last.
QStringList splitCsvLine(const QString& line, int n);
// Splits one line of UTF-8 into fields.size() values: the first ones at the first commas in
// turn, the rest of the line, commas included, into the last. False (fields then partly set)
// when the line has fewer commas than that.
bool splitCsvFields(std::string_view line, std::vector<std::string_view>& fields);

}  // namespace framework
