// The CSV transfer: the file format (code page 932, CR LF, no header, catalogued columns in order,
// single commas, no quoting, NULL as nothing), each program's steps, and the fast read path that
// stores through one prepared statement with values converted exactly as the builder does.
#include "framework/csv_transfer.h"

#include "framework/backup_store.h"
#include "framework/undo_store.h"

#include "platform/sys/errors.h"
#include "platform/sys/folders.h"
#include "platform/sys/textfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace framework {

namespace {

// At most this many entries are listed in a report; the rest are counted.
constexpr int kReportLimit = 10;

// The last line of every message of a read that changed nothing.
const QString kTableKept = QStringLiteral("\nﾃｰﾌﾞﾙは変更していません");

QString report(const QString& title, const QStringList& entries) {
    QString out = title;
    for (int i = 0; i < entries.size() && i < kReportLimit; ++i) out += QStringLiteral("\n") + entries[i];
    if (entries.size() > kReportLimit)
        out += QStringLiteral("\n… ほか %1 件").arg(entries.size() - kReportLimit);
    return out;
}

// The message for a file refused whole.
QString refusal(const sys::NotTextFile& e) {
    const QString path = sys::fromPath(e.path());
    switch (e.cause()) {
    case sys::NotTextFile::Cause::NotRegular:
        return QStringLiteral("読込ﾌｧｲﾙが通常のﾌｧｲﾙではありません:") + path + kTableKept;
    case sys::NotTextFile::Cause::Utf16:
        return QStringLiteral("読込ﾌｧｲﾙの文字ｺｰﾄﾞが UTF-16 です(CP932 か UTF-8 のﾌｧｲﾙを読み込めます):") + path + kTableKept;
    case sys::NotTextFile::Cause::NulByte:
        break;
    }
    return QStringLiteral("読込ﾌｧｲﾙの %1 行目に NUL 文字があり、ﾃｷｽﾄﾌｧｲﾙではありません:").arg(e.line()) + path + kTableKept;
}

// Opens and decodes the file to read into file; a file refused whole or without any line is
// told, and the result is false.
bool openForReading(std::optional<sys::TextReader>& file, const QString& path) {
    try {
        file.emplace(sys::toPath(path));
    } catch (const sys::NotTextFile& e) {
        ui::dialogs().message(refusal(e));
        return false;
    }
    const std::vector<sys::Utf8Line>& lines = file->utf8Lines();
    if (lines.empty()) {
        ui::dialogs().message(QStringLiteral("読込ﾌｧｲﾙに行がありません:") + path + kTableKept);
        return false;
    }
    if (std::all_of(lines.begin(), lines.end(), [](const sys::Utf8Line& l) { return l.valid && l.size == 0; })) {
        ui::dialogs().message(QStringLiteral("読込ﾌｧｲﾙには空の行しかありません:") + path + kTableKept);
        return false;
    }
    return true;
}

// Replaces every line break (CR LF, LF or a lone CR) in line from at on by one space, so that a
// record stays one line of the file; true when there was one.
bool joinLines(std::string& line, std::size_t at) {
    const std::size_t from = line.find_first_of("\r\n", at);
    if (from == std::string::npos) return false;
    std::size_t to = from;
    for (std::size_t i = from; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') ++i;
        line[to++] = c == '\r' || c == '\n' ? ' ' : c;
    }
    line.resize(to);
    return true;
}

// While it lives, the connection keeps up to 64 MiB of pages in memory (or its own setting
// when that is larger): a transfer's sort and a read's replaced rows then stay in memory instead
// of spilling to temporary files and to the database before the commit.
class LargeCache {
public:
    explicit LargeCache(db::Connection& c) : c_(c) {
        db::Statement query = c_.prepare(QStringLiteral("PRAGMA cache_size"));
        if (!query.next()) return;
        const std::string_view text = query.text(0);
        const long long old = QByteArray(text.data(), static_cast<qsizetype>(text.size())).toLongLong();
        while (query.next()) {
        }
        // A negative size is in KiB, a positive one in pages (4 KiB, say).
        if ((old < 0 ? -old : old * 4) >= kKibibytes) return;
        c_.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kKibibytes));
        old_ = QString::number(old);
    }
    ~LargeCache() {
        if (old_.isEmpty()) return;
        try {
            c_.execute(QStringLiteral("PRAGMA cache_size = ") + old_);
        } catch (const sys::Error&) {
            // the setting lasts until the connection closes: only a question of memory
        }
    }
    LargeCache(const LargeCache&) = delete;
    LargeCache& operator=(const LargeCache&) = delete;

private:
    static constexpr int kKibibytes = 65536;
    db::Connection& c_;
    QString old_;
};

}  // namespace

CsvProgram mirtaCsv() {
    CsvProgram p;
    p.folder = QStringLiteral("運用/CSV");
    p.tables = {{1, 2, QStringLiteral("AUYDD"), QStringLiteral("日別.CSV"), QStringLiteral(" order by CNT ")},
                {3, 4, QStringLiteral("AUYMM"), QStringLiteral("月別.CSV"), QStringLiteral(" order by CNT ")},
                {5, 6, QStringLiteral("AUYYS"), QStringLiteral("予測.CSV"), QStringLiteral(" order by CNT ")},
                {7, 8, QStringLiteral("AUYKZL"), QStringLiteral("口座.CSV"), QStringLiteral(" order by KID ")}};
    p.style = CsvProgram::Style::OpenFirst;
    p.writeDone = QStringLiteral("CSVﾌｧｲﾙ書込終了");
    p.readQuestion = QStringLiteral("ﾃｰﾌﾞﾙﾃﾞｰﾀは削除されますが実行しますか?");
    p.readDone = QStringLiteral(" CSVﾌｧｲﾙからの読込終了 ");
    return p;
}

CsvProgram bolkCsv() {
    CsvProgram p;
    p.folder = QStringLiteral("口座/CSV");
    p.tables = {{1, 2, QStringLiteral("AKZDTY"), QStringLiteral("明細.CSV"), QStringLiteral(" order by CNT ")},
                {3, 4, QStringLiteral("AKZLST"), QStringLiteral("口座.CSV"), QStringLiteral(" order by KID ")},
                {5, 6, QStringLiteral("LKSZ"), QStringLiteral("残高.CSV"), QStringLiteral(" order by SD, KID "),
                 {QStringLiteral("ZG")}},
                {7, 8, QStringLiteral("AKZGIO"), QStringLiteral("現金.CSV"), QStringLiteral(" order by cnt ")}};
    p.style = CsvProgram::Style::AskFirst;
    p.writeDone = QStringLiteral(" CSV ﾌｧｲﾙに書出を終了しました ");
    p.readMissing = QStringLiteral("読込ﾌｧｲﾙが見つかりません:");
    p.readQuestion = QStringLiteral("現在のﾃｰﾌﾞﾙは消去されますがよろしいですか ");
    p.readDone = QStringLiteral("CSVからの読込終了しました");
    return p;
}

CsvProgram solluxCsv() {
    CsvProgram p = mirtaCsv();
    p.folder = QStringLiteral("天気/CSV");
    p.tables = {{1, 2, QStringLiteral("ATNKI"), QStringLiteral("天気.CSV"), QStringLiteral(" order by CNT ")},
                {3, 4, QStringLiteral("ATNHD"), QStringLiteral("日長.CSV"), QStringLiteral(" order by CNT ")}};
    return p;
}

QStringList splitCsvLine(const QString& line, int n) {
    QStringList out;
    out.reserve(n);
    qsizetype pos = 0;
    for (int k = 1; k < n; ++k) {
        const qsizetype comma = line.indexOf(QLatin1Char(','), pos);
        if (comma < 0) {
            out << QString();
            continue;
        }
        out << line.mid(pos, comma - pos);
        pos = comma + 1;
    }
    out << line.mid(pos);
    return out;
}

bool splitCsvFields(std::string_view line, std::vector<std::string_view>& fields) {
    const std::size_t n = fields.size();
    std::size_t pos = 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const std::size_t comma = line.find(',', pos);
        if (comma == std::string_view::npos) return false;
        fields[k] = line.substr(pos, comma - pos);
        pos = comma + 1;
    }
    fields[n - 1] = line.substr(pos);
    return true;
}

CsvTransfer::CsvTransfer(RecordForm& form, CsvProgram program) : form_(form), program_(std::move(program)) {}

QString CsvTransfer::folder() const {
    const QString path = QDir(sys::fromPath(sys::currentFolder())).filePath(program_.folder);
    sys::ensureFolder(sys::toPath(path));
    return path;
}

void CsvTransfer::run(int id) {
    folder();
    for (const CsvTable& t : program_.tables) {
        if (id == t.writeMode) return write(t);
        if (id == t.readMode) return read(t);
    }
}

QString CsvTransfer::field(const QString& table, const std::vector<ColumnDef>& cols, int k) const {
    return QStringLiteral("%1 (%2 番目の項目)").arg(form_.columnCaption(table, cols[static_cast<std::size_t>(k)].name)).arg(k + 1);
}

CsvWriteResult CsvTransfer::writeTable(const QString& table, const QString& order, const QString& path) {
    sys::TextWriter file(sys::toPath(path));
    return writeRows(table, order, file);
}

CsvWriteResult CsvTransfer::writeRows(const QString& table, const QString& order, sys::TextWriter& file) {
    CsvWriteResult result;
    LargeCache cache(form_.dm().csq);
    form_.stnm = table;
    form_.swh = order;
    form_.ucSql(1);
    const std::vector<ColumnDef> cols = form_.loadedColumns();
    const int n = static_cast<int>(cols.size());
    // The rows are streamed straight from the statement: values as the database renders them.
    db::Statement rows = form_.dm().csq.prepare(form_.sqw);
    const int shown = std::min(n, rows.columnCount());
    std::vector<bool> textColumn;
    for (const ColumnDef& c : cols) textColumn.push_back(c.isText());
    std::string line;
    while (rows.next()) {
        ++result.rows;
        line.clear();
        for (int c = 0; c < shown; ++c) {
            if (c > 0) line += ',';
            const std::size_t at = line.size();
            rows.appendText(c, line);
            if (c + 1 < n && textColumn[static_cast<size_t>(c)] && line.find(',', at) != std::string::npos)
                result.lossy << QStringLiteral("%1 行目 %2: 値にｶﾝﾏがあります").arg(result.rows).arg(field(table, cols, c));
            if (joinLines(line, at))
                result.lossy << QStringLiteral("%1 行目 %2: 値に改行があります(空白にして書きました)").arg(result.rows).arg(field(table, cols, c));
        }
        if (!file.writeLineUtf8(line))
            result.lossy << QStringLiteral("%1 行目: CP932 で書けない文字を ? にしました").arg(result.rows);
    }
    file.commit();
    return result;
}

void CsvTransfer::write(const CsvTable& t) {
    const QString path = QDir(folder()).filePath(t.file);
    // Bolk closes its work query before it makes the file. Either way the old file is replaced
    // only when the new one is whole.
    if (program_.style == CsvProgram::Style::AskFirst) form_.dm().qw.close();
    sys::TextWriter file(sys::toPath(path));
    {
        ui::BusyCursor busy;
        lastWrite_ = writeRows(t.table, t.order, file);
    }
    QString done = csvDoneMessage(program_.writeDone, path, QStringLiteral("%1 行を書き出しました").arg(lastWrite_.rows));
    if (!lastWrite_.lossy.isEmpty())
        done += QLatin1Char('\n') + report(QStringLiteral("次の値はCSVから読み込むと元に戻りません:"), lastWrite_.lossy);
    ui::dialogs().message(done);
}

CsvReadResult CsvTransfer::readTable(const QString& table, const QString& path) {
    readFile_ = QFileInfo(path).fileName();
    return store(table, sys::TextReader(sys::toPath(path)), nullptr);
}

CsvReadResult CsvTransfer::store(const QString& table, const sys::TextReader& file,
                                 const std::function<bool(const CsvReadResult&)>& accept) {
    CsvReadResult result;

    LargeCache cache(form_.dm().csq);
    RecordForm::Batch batch(form_);
    form_.stnm = table;
    // The table's rows are replaced from here on, in one transaction that is committed at the
    // end or not at all. While the window records undo steps, the rows go aside whole for the
    // step instead of being deleted one by one.
    UndoStore* steps = form_.dm().undo.get();
    if (!steps || !steps->setAside(table)) {
        form_.sqw = QStringLiteral(" delete from ") + table;
        form_.uexSql();
    }
    const std::vector<ColumnDef> cols = form_.catalogColumns();
    const int n = static_cast<int>(cols.size());
    // A subtotal or total the program summed in 64 bits reads back as it was written.
    QStringList sums;
    for (const CsvTable& t : program_.tables)
        if (t.table.compare(table, Qt::CaseInsensitive) == 0) sums = t.sums;
    std::vector<int> kinds;
    for (const ColumnDef& c : cols)
        kinds.push_back(c.isInteger() && sums.contains(c.name, Qt::CaseInsensitive) ? kWholeSum : c.conversionKind());
    form_.ucSql(4);
    db::Statement insert = form_.dm().csq.prepare(form_.sqw);
    std::vector<std::string_view> fields(static_cast<std::size_t>(n));
    for (const sys::Utf8Line& line : file.utf8Lines()) {
        if (!line.valid) {
            result.skipped << QStringLiteral("%1 行目: 文字ｺｰﾄﾞが正しくありません").arg(line.number);
            continue;
        }
        const std::string_view text = file.utf8(line);
        if (text.empty()) continue;  // an empty line holds no row
        if (!splitCsvFields(text, fields)) {
            result.skipped << QStringLiteral("%1 行目: 項目が %2 個しかありません(このﾃｰﾌﾞﾙは %3 個です)")
                                  .arg(line.number)
                                  .arg(std::count(text.begin(), text.end(), ',') + 1)
                                  .arg(n);
            continue;
        }
        int k = 0;  // the value being converted; n once the line is being stored
        try {
            for (; k < n; ++k) {
                const ColumnDef& c = cols[static_cast<size_t>(k)];
                bindConverted(insert, k + 1, fields[static_cast<size_t>(k)], kinds[static_cast<size_t>(k)], c.cutLength(), c.name);
            }
            insert.execute();
            ++result.stored;
        } catch (const db::TransactionLost&) {
            throw;  // the database undid the whole read (disk full, say): the table is as it was
        } catch (const sys::Error& e) {
            // The line and the value by its caption and place on the line, then why: the file is
            // to be corrected, not typed.
            QString why = e.reason();
            if (!e.detail().isEmpty()) why += QStringLiteral(" (%1)").arg(e.detail());
            const QString at = k < n ? field(table, cols, k) : e.subject();
            result.skipped << (at.isEmpty() ? QStringLiteral("%1 行目: %2").arg(line.number).arg(why)
                                            : QStringLiteral("%1 行目 %2: %3").arg(line.number).arg(at, why));
        }
    }
    // Nothing is committed yet: a read that stores no line, or whose refused lines are not
    // accepted, leaves the table as it was.
    if (result.stored == 0) return result;
    if (!result.skipped.isEmpty() && accept && !accept(result)) return result;
    form_.describeStep(QStringLiteral("%1 の読込 (%2 行)").arg(readFile_).arg(result.stored));
    batch.commit();
    result.done = true;
    return result;
}

void CsvTransfer::read(const CsvTable& t) {
    const QString path = QDir(folder()).filePath(t.file);
    lastRead_ = CsvReadResult{};
    // The file is read and decoded before anything is deleted, so an unreadable file loses nothing.
    std::optional<sys::TextReader> file;
    if (program_.style == CsvProgram::Style::OpenFirst) {
        if (!openForReading(file, path)) return;
        if (!ui::dialogs().question(program_.readQuestion)) return;
    } else {
        if (!QFileInfo::exists(path)) {
            ui::dialogs().message(program_.readMissing + sys::typedPath(path));
            return;
        }
        if (!ui::dialogs().question(program_.readQuestion)) return;
        if (!openForReading(file, path)) return;
    }
    // The table is replaced only after a verified backup of the database.
    if (!backedUpBefore(form_.dm().csq, QStringLiteral("CSVﾌｧｲﾙは読み込んでいません") + kTableKept)) return;
    {
        std::optional<ui::BusyCursor> busy(std::in_place);
        // Refused lines are listed before anything is committed; いいえ, the button Enter presses,
        // keeps the table.
        readFile_ = t.file;
        lastRead_ = store(t.table, *file, [&busy](const CsvReadResult& r) {
            busy.reset();
            return ui::dialogs().question(
                report(QStringLiteral("次の %1 行は読み込めません:").arg(r.skipped.size()), r.skipped) +
                    QStringLiteral("\n読み込めた %1 行でﾃｰﾌﾞﾙを置き換えますか?").arg(r.stored),
                ui::Answer::No);
        });
    }
    if (lastRead_.stored == 0) {
        ui::dialogs().message(report(QStringLiteral("読み込める行がありませんでした:") + path, lastRead_.skipped) + kTableKept);
        return;
    }
    if (!lastRead_.done) return;
    const QString count = lastRead_.skipped.isEmpty()
                              ? QStringLiteral("%1 行を読み込みました").arg(lastRead_.stored)
                              : QStringLiteral("%1 行を読み込み、%2 行は読み込めませんでした")
                                    .arg(lastRead_.stored)
                                    .arg(lastRead_.skipped.size());
    ui::dialogs().message(csvDoneMessage(program_.readDone, path, count));
}

QString csvDoneMessage(const QString& done, const QString& path, const QString& count) {
    return done.trimmed() + QLatin1Char('\n') + sys::typedPath(path) + QLatin1Char('\n') + count;
}

QString csvFolderSentence(const QString& folder) {
    return sys::typedPath(sys::fromPath(sys::currentFolder())) + QStringLiteral(" 以下の ") + folder +
           QStringLiteral(" 内のﾌｧｲﾙを読み書きします");
}

}  // namespace framework
