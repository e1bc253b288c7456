// The base of the three programs' main forms: the framework state shared by every operation
// (statement text, database tag, current table, tail, value slots) and the framework operations,
// each defined in the file named after it: catalog.cpp, statement_builder.cpp, executor.cpp,
// bootstrap.cpp, startup.cpp and date_keys.cpp.
#pragma once

#include "framework/data_module.h"
#include "framework/values.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Changeset;
}

namespace framework {

class StartupBackup;

// The 60 value slots, numbered 1 to 60; 11 to 60 carry one row in catalog column order.
class Slots {
public:
    // The slot n; raises sys::RangeError for a number outside 1 to 60.
    QString& operator()(int n);
    const QString& operator()(int n) const;
    // Empties the slots from..to.
    void clear(int from, int to);

private:
    std::array<QString, 60> v_;
};

// A table the program makes sure of at start-up, with its example row when it has one and the
// indexes its statements lean on.
struct TableSeed {
    TableSeed() = default;
    TableSeed(QString table_, int exampleMode_, QStringList exampleValues_ = {},
              std::function<void()> refresh_ = {}, std::vector<QStringList> indexes_ = {})
        : table(std::move(table_)),
          exampleMode(exampleMode_),
          exampleValues(std::move(exampleValues_)),
          refresh(std::move(refresh_)),
          indexes(std::move(indexes_)) {}

    QString table;
    int exampleMode = 0;        // the uqCtbl mode of its example row; 0 when it has none
    QStringList exampleValues;  // slots 11 and on
    std::function<void()> refresh;  // the program's refresh step after the example row
    // The indexes made whenever the table is made sure of, each given by its columns in order.
    // An index is named after the table and its leading column: <table>_<first column>, so
    // AUYDD_CNT is (CNT) and AUYDD_KID is (KID, CNT); one that leads with the same column as an
    // index listed before it takes its next columns too, until its name differs (AKZDTY_KID_DT
    // for (KID, DT, CNT) after (KID, CNT)). The table itself stays as the catalog makes it: files written by
    // other programs still read the same, and an index they do not know is invisible to them.
    std::vector<QStringList> indexes;
};

// What differs between the programs in the shared operations.
struct ProgramTraits {
    QString name;                  // "Sollux"
    bool fullDatabasePath = true;  // the database path is the full path, not the bare file name
    QString dropPrefix = QStringLiteral(" drop table ");
    QString dropSuffix;
    QString selectAllPrefix = QStringLiteral(" select * from ");
    QString rebuildClosing;        // closing message of the catalog rebuild
    bool hasLookupQuery = false;   // the table lookup runs in qq
    bool hasCreateMode = false;    // uqTst offers mode 4
    std::vector<TableSeed> tables; // bootstrap order
};

// A table name that the catalog does not list; its message box has been shown already.
class TableNotFound : public sys::Reported {
public:
    using sys::Reported::Reported;
};

// Whether a catalogued column name (CNAM) may stand in a statement as it is: letters of any
// script, digits and underscores, beginning with a letter or an underscore.
bool isColumnName(const QString& name);
// Whether a catalogued column kind (KT) may stand in a statement as it is: words (ASCII letters,
// digits, underscores; not beginning with a digit) separated by blanks, optionally followed by
// "(n)" or "(n,m)"; the empty kind (none) too.
bool isTypeName(const QString& kind);

class RecordForm {
public:
    explicit RecordForm(ProgramTraits traits);
    virtual ~RecordForm();
    RecordForm(const RecordForm&) = delete;
    RecordForm& operator=(const RecordForm&) = delete;

    // Attaches the data module, which is created after the form.
    void attachDataModule(DataModule& d) { dm_ = &d; }
    // Whether a data module is attached.
    bool hasDataModule() const { return dm_ != nullptr; }
    // The data module; raises sys::Error when none is attached yet.
    DataModule& dm() const;
    const ProgramTraits& traits() const { return traits_; }

    // The shared framework state.
    QString sqw;   // the statement being built or executed
    QString stdb;  // the database path, then the tag "csq"
    QString stid;  // TBID of the current table
    QString stnm;  // name of the current table
    QString swh;   // tail appended by the SELECT and UPDATE builds
    Slots sa;      // value slots 1 to 60

    // Builds a statement from the catalog into sqw (modes below).
    void ucSql(int id);
    // Converts one value in place (1 number, 2 text cut to il and quoted, 3 whole 32-bit number);
    // raises sys::ConversionError naming the column by its caption in the current table, and the
    // text, for a number that is not one.
    void ucNul(QString& st, int id, int il, const QString& column = QString());
    // The caption the user knows a column of a table by (a grid's title); the column's name when
    // none is known.
    QString columnCaption(const QString& table, const QString& column) const;
    void setColumnCaption(const QString& table, const QString& column, const QString& caption);
    // Executes sqw, exactly one statement (trailing text is refused), and commits; on failure
    // rolls back and raises the DatabaseError. Inside a Batch only the statement is undone, unless
    // the database ended the whole transaction (db::TransactionLost), which ends the action.
    void uexSql();
    // Executes the UPDATE in sqw of the record a panel corrects, numbered number, as uexSql does,
    // and keeps it only when it changed exactly that one row: none (the record is gone) or
    // several (a file brought twins of the number) are refused with a message and leave every
    // row as it was.
    void storeCorrection(const QString& number);
    // Runs work as one write transaction (BEGIN IMMEDIATE ... COMMIT): another connection that
    // wants to write waits until it ends, so a number work reads (the next record number) is
    // still free when work stores it. Raises work's failure after rolling everything back; a
    // database held by another program past the busy timeout fails before work runs.
    void inWriteTransaction(const std::function<void()>& work);
    // What the action about to be committed did, in words ("口座 3 の削除"): the text of its undo
    // step and of the question that takes it back.
    void describeStep(const QString& text);
    // Asks 「<step>」を元に戻しますか? (いいえ preset) about the program's newest step and takes it
    // back whole, then reloads what shows its tables; redo: 「<step>」をやり直しますか? about the
    // step undone last. Says so when there is none; raises sys::Error, changing nothing, when a row
    // the step touched has changed since.
    void undoLast(bool redo);
    // Catalog operations (modes below).
    void uqTst(int id);
    // Opens SQDB.DB in the current directory and makes sure of the program's tables.
    void uqCdb();
    // The table bootstrap (modes below).
    void uqCtbl(int id);

    // True when every character of st is a digit or "-" (the empty text too).
    bool IsNum(const QString& st) const;
    // Steps a date text by key (Up earlier, Down later; Shift alone for months); an empty text
    // starts from today; an unreadable one shows "日付を確認してください" and stays.
    void ucDt(QString& sdt, int key, int shift);
    // Steps a month text by key (Up earlier, Down later); an empty text starts from this month;
    // an unreadable one raises sys::ConversionError and stays.
    void ucDtMM(QString& sdt, int key);

    // The catalogued columns of the current table (stnm), read once per batch, else each call.
    std::vector<ColumnDef> catalogColumns();
    // The columns that qst holds, as the last statement build or column load left it; raises
    // sys::Error naming the table and column when a name or kind could not stand in a statement.
    std::vector<ColumnDef> loadedColumns();

    // One user action that writes many rows as one transaction: each statement run through
    // uexSql inside it is undone alone when it fails; the catalog is read once. Destroyed without
    // commit(), it rolls the whole action back; a batch inside another rolls back only its own part.
    class Batch {
    public:
        explicit Batch(RecordForm& f);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Commits the whole action.
        void commit();

    private:
        RecordForm& f_;
        bool done_ = false;
        int depth_ = 0;  // 1 for the outermost batch
    };

    // The text that tells of a failed start-up: what failed (opening the database, making sure of
    // a table, or the first display), the cause, and how to build the catalog when it is missing.
    QString startupFailureText(const QString& error) const;

    // The failures the last catalog rebuild reported (empty when every line was stored).
    const QStringList& rebuildProblems() const { return rebuildProblems_; }
    // The definition folder of the catalog rebuild.
    void setDefinitionFolder(const QString& folder) { definitionFolder_ = folder; }
    const QString& definitionFolder() const { return definitionFolder_; }

protected:
    // Start-up at the first activation: runs when the marker still shows its design text.
    // Shows a failure once and retries only after the user has left the window and come back.
    void FormActivate();
    // The window lost the activation (the user went elsewhere).
    void FormDeactivate();
    // The start-up marker's text and design text.
    virtual QString startupMarkerText() const = 0;
    virtual QString startupMarkerDesign() const = 0;
    // The program's set-up steps, the first tab and the first field.
    virtual void startupSteps() = 0;
    // Reloads every grid and header that shows one of tables (after an undo or redo); the panel
    // being typed stays as it is.
    virtual void reloadTables(const QStringList& tables);

private:
    QHash<QString, QString> columnCaptions_;  // by upper-case "TABLE.COLUMN"
    void lookupTable();
    void loadColumns();
    void rebuildCatalog();
    // True when the statement in sqw yields no row.
    bool tableIsEmpty();
    // Reads the catalog of stnm, then runs one step of making sure of the table. A failure of the
    // step (or a catalog row the builder refuses) is told with failure and the cause, and gives
    // false; a catalog that cannot be read at all stops the start.
    bool tableStep(const QString& failure, const std::function<void()>& step);
    // Fills the slots with the table's example row, builds its INSERT and executes it.
    void seedTable(const TableSeed& t);
    // Makes the declared indexes of table that are missing; gives one text for each that failed.
    QStringList makeIndexes(const QString& table);
    // Keeps the index failures for the end of the bootstrap, or tells them now outside it.
    void noteIndexFailures(const QStringList& failures);
    // Tells the index failures in one message; nothing when there are none.
    static void tellIndexFailures(const QStringList& failures);
    // True when SQDB.DB lacks AAATBN or AAATST (false when that cannot be read either).
    bool catalogTablesMissing() const;
    // Schedules the start-up backup of the open database, once per form.
    void backUpLater();
    // Starts recording the window's actions as undo steps, once per data module.
    void recordSteps();
    // The catalog's name of table (its TYO), or table itself when the catalog has none.
    QString tableCaption(const QString& table);
    // The words of a step nobody described: "天気記録 3 の登録", "口座一覧 の変更 (2 行)".
    QString stepText(const db::Changeset& changes);

    ProgramTraits traits_;
    DataModule* dm_ = nullptr;
    QString definitionFolder_;
    QStringList rebuildProblems_;
    int batchDepth_ = 0;
    // A table's catalog as read once in a batch: its TBID and its columns.
    struct CachedTable {
        QString tbid;
        std::vector<ColumnDef> columns;
    };
    std::map<QString, CachedTable> batchCatalog_;
    // Where the start-up stands, for the text of its failure.
    enum class StartStage { Opening, Tables, FirstDisplay };
    StartStage startStage_ = StartStage::Opening;
    QString startTable_;
    // Refresh steps of seeded tables, run once every table of the program has been made sure of.
    std::vector<std::function<void()>> pendingRefresh_;
    // Indexes the bootstrap could not make, told once every table has been made sure of.
    QStringList indexFailures_;
    bool bootstrapping_ = false;
    bool inStartup_ = false;
    bool startFailed_ = false;
    bool retryArmed_ = false;
    // The start-up backup, taken in the background once the window is up.
    std::unique_ptr<StartupBackup> startupBackup_;
};

}  // namespace framework
