// The undo steps table: a step written in the committing transaction of its action, the limits
// applied oldest first, and a step taken back or done again in a transaction of its own.
#include "framework/undo_store.h"

#include "platform/sys/errors.h"

#include <QHash>

namespace framework {

const QString UndoStore::kTable = QStringLiteral("SQDB_UNDO");

namespace {

// SEQ orders the steps; UNDONE is 1 for a step taken back (and so ready to be redone); SIZE is
// the length of DATA, the changeset; OWNER names the window's process that took the step (none in
// a table written before windows were told apart, which gains the column at its next step).
const QString kCreate = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS SQDB_UNDO (SEQ INTEGER PRIMARY KEY, PROG TEXT NOT NULL, TXT TEXT NOT NULL, "
    "TBLS TEXT NOT NULL, UNDONE INTEGER NOT NULL, SIZE INTEGER NOT NULL, DATA BLOB NOT NULL, OWNER TEXT)");

// Tables whose rows are no step of anyone's: the catalog and the steps themselves.
const QStringList kIgnored = {QStringLiteral("AAATBN"), QStringLiteral("AAATST"), UndoStore::kTable};

// The rows a step set aside whole are kept in tables named after the step: SQDB_UNDO_<SEQ>_<n>.
// Until the step is stored they go by SEQ 0, which no step has.
const QString kKeptPrefix = QStringLiteral("SQDB_UNDO_");

QString keptName(qint64 seq, std::size_t n) { return kKeptPrefix + QStringLiteral("%1_%2").arg(seq).arg(n); }

// The step a kept table belongs to, from its name; 0 for a name of no step.
qint64 keptStep(const QString& name) {
    const QStringList parts = name.mid(kKeptPrefix.size()).split(QLatin1Char('_'));
    bool number = false, index = false;
    const qint64 seq = parts.size() == 2 ? parts[0].toLongLong(&number) : 0;
    if (parts.size() == 2) parts[1].toULongLong(&index);
    return number && index ? seq : 0;
}

}  // namespace

UndoStore::UndoStore(db::Connection& c, QString program, QString owner)
    : c_(c), program_(std::move(program)), owner_(std::move(owner)) {
    c_.setObserver(this);
}

UndoStore::~UndoStore() {
    if (c_.observer() == this) c_.setObserver(nullptr);
}

void UndoStore::setLimits(int maxSteps, qint64 maxBytes) {
    maxSteps_ = maxSteps;
    maxBytes_ = maxBytes;
}

void UndoStore::begun(db::Connection& c) {
    if (!applying_) recorder_ = std::make_unique<db::ChangeRecorder>(c, kIgnored);
}

void UndoStore::committing(db::Connection&) {
    if (!recorder_) return;
    db::Changeset changes = recorder_->changes();
    recorder_.reset();
    if (!changes.empty()) store(changes);
}

void UndoStore::ended() noexcept {
    recorder_.reset();
    text_.clear();
    setAside_ = 0;
}

bool UndoStore::setAside(const QString& table) {
    if (!recorder_ || applying_) return false;
    if (!recorder_->setAside(table, keptName(0, setAside_ + 1))) return false;
    ++setAside_;
    return true;
}

void UndoStore::dropUnkeptTables() {
    QStringList names;
    {
        db::Statement q = c_.prepare(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'SQDB\\_UNDO\\_%' ESCAPE '\\'"));
        while (q.next()) names << QString::fromUtf8(q.text(0).data(), static_cast<qsizetype>(q.text(0).size()));
    }
    for (const QString& name : names) {
        const qint64 seq = keptStep(name);
        if (seq <= 0) continue;
        db::Statement held = c_.prepare(QStringLiteral("SELECT 1 FROM SQDB_UNDO WHERE SEQ = ? AND length(DATA) > 0"));
        held.bind(1, db::Value::of(static_cast<std::int64_t>(seq)));
        if (held.next()) {
            held.next();
            continue;
        }
        try {
            c_.execute(QStringLiteral("DROP TABLE main.\"%1\"").arg(name));
        } catch (const db::TransactionLost&) {
            throw;
        } catch (const db::DatabaseError&) {
            // Left for the next step to drop: the action itself stands.
        }
    }
}

void UndoStore::store(db::Changeset& changes) {
    const QStringList tables = changes.tableNames();
    QString text = text_;
    if (text.isEmpty() && defaultText) text = defaultText(changes);
    c_.execute(kCreate);
    if (!ownerColumn()) c_.execute(QStringLiteral("ALTER TABLE SQDB_UNDO ADD COLUMN OWNER TEXT"));
    // A new action ends what this window could redo (another window's undone steps stay its own).
    for (const UndoStep& undone : steps(true)) {
        db::Statement drop = c_.prepare(QStringLiteral("DELETE FROM SQDB_UNDO WHERE SEQ = ?"));
        drop.bind(1, db::Value::of(static_cast<std::int64_t>(undone.seq)));
        drop.execute();
    }
    dropUnkeptTables();  // before their numbers are given again
    qint64 seq = 1;
    {
        db::Statement last = c_.prepare(QStringLiteral("SELECT coalesce(max(SEQ), 0) + 1 FROM SQDB_UNDO"));
        if (last.next()) seq = last.integer(0);
        last.next();
    }
    // The tables set aside take the step's number.
    for (std::size_t n = 0; n < changes.swaps().size(); ++n) changes.renameKept(c_, n, keptName(seq, n + 1));
    const QByteArray data = changes.serialize();
    db::Statement insert = c_.prepare(QStringLiteral(
        "INSERT INTO SQDB_UNDO (SEQ, PROG, TXT, TBLS, UNDONE, SIZE, DATA, OWNER) VALUES (?, ?, ?, ?, 0, ?, ?, ?)"));
    insert.bind(1, db::Value::of(static_cast<std::int64_t>(seq)));
    insert.bind(2, db::Value::of(program_));
    insert.bind(3, db::Value::of(text));
    insert.bind(4, db::Value::of(tables.join(QLatin1Char(','))));
    insert.bind(5, db::Value::of(static_cast<std::int64_t>(data.size() + changes.keptBytes())));
    insert.bindBlob(6, data);
    insert.bind(7, db::Value::of(owner_));
    insert.execute();

    // The oldest steps go first, until both limits hold.
    qint64 cut = 0;
    {
        db::Statement sizes =
            c_.prepare(QStringLiteral("SELECT SEQ, SIZE FROM SQDB_UNDO WHERE PROG = ? ORDER BY SEQ DESC"));
        sizes.bind(1, db::Value::of(program_));
        qint64 count = 0, bytes = 0;
        while (sizes.next()) {
            ++count;
            bytes += sizes.integer(1);
            if (count > maxSteps_ || bytes > maxBytes_) {
                cut = sizes.integer(0);
                break;
            }
        }
    }
    if (cut == seq) {
        // The action alone is beyond the size: its step stays without its changes, so that undo
        // says why it stops here rather than that nothing was done.
        db::Statement empty =
            c_.prepare(QStringLiteral("UPDATE SQDB_UNDO SET SIZE = 0, DATA = zeroblob(0) WHERE SEQ = ?"));
        empty.bind(1, db::Value::of(static_cast<std::int64_t>(seq)));
        empty.execute();
        cut = seq - 1;
    }
    if (cut != 0) {
        db::Statement drop = c_.prepare(QStringLiteral("DELETE FROM SQDB_UNDO WHERE PROG = ? AND SEQ <= ?"));
        drop.bind(1, db::Value::of(program_));
        drop.bind(2, db::Value::of(static_cast<std::int64_t>(cut)));
        drop.execute();
    }
    dropUnkeptTables();
}

bool UndoStore::tableExists() {
    db::Statement q = c_.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.bind(1, db::Value::of(kTable));
    const bool found = q.next();
    if (found) q.next();
    return found;
}

bool UndoStore::ownerColumn() {
    db::Statement q = c_.prepare(QStringLiteral("SELECT count(*) FROM pragma_table_info('SQDB_UNDO') WHERE name = 'OWNER'"));
    const bool found = q.next() && q.integer(0) > 0;
    q.next();
    return found;
}

std::vector<UndoStep> UndoStore::steps(bool undone, bool first) {
    std::vector<UndoStep> out;
    if (!tableExists()) return out;
    const QString owner = ownerColumn() ? QStringLiteral("OWNER") : QStringLiteral("NULL");
    // Undo takes the newest step not undone; redo the step undone last, the oldest undone.
    db::Statement q = c_.prepare(
        QStringLiteral("SELECT SEQ, TXT, TBLS, %1 FROM SQDB_UNDO WHERE PROG = ? AND UNDONE = ? ORDER BY SEQ %2")
            .arg(owner, undone ? QStringLiteral("ASC") : QStringLiteral("DESC")));
    q.bind(1, db::Value::of(program_));
    q.bind(2, db::Value::of(static_cast<std::int64_t>(undone ? 1 : 0)));
    auto text = [&](int col) { return QString::fromUtf8(q.text(col).data(), static_cast<qsizetype>(q.text(col).size())); };
    // A step is this window's, or of a window of the program that has ended (or of no window
    // told apart); a window still open keeps its own.
    QHash<QString, bool> running;
    while (q.next()) {
        const QString by = q.isNull(3) ? QString() : text(3);
        if (!by.isEmpty() && by != owner_) {
            auto known = running.find(by);
            if (known == running.end()) known = running.insert(by, sys::processRunning(by));
            if (*known) continue;
        }
        out.push_back(UndoStep{text(0).toLongLong(), text(1), text(2).split(QLatin1Char(','), Qt::SkipEmptyParts)});
        if (first) break;
    }
    return out;
}

std::optional<UndoStep> UndoStore::next(bool undone) {
    std::vector<UndoStep> found = steps(undone, true);
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::optional<UndoStep> UndoStore::nextUndo() { return next(false); }

std::optional<UndoStep> UndoStore::nextRedo() { return next(true); }

void UndoStore::undo(const UndoStep& step) { apply(step, true); }

void UndoStore::redo(const UndoStep& step) { apply(step, false); }

void UndoStore::apply(const UndoStep& step, bool undo) {
    applying_ = true;
    try {
        c_.beginTransaction();
        // Still the step to take: another window of the program may have taken it meanwhile.
        const std::optional<UndoStep> current = next(!undo);
        if (!current || current->seq != step.seq)
            throw sys::Error(QString(), QStringLiteral("「%1」はもう%2").arg(step.text, undo ? QStringLiteral("元に戻されています") : QStringLiteral("やり直されています")),
                             QStringLiteral("もう一度操作してください"));
        db::Statement read = c_.prepare(QStringLiteral("SELECT DATA FROM SQDB_UNDO WHERE SEQ = ?"));
        read.bind(1, db::Value::of(static_cast<std::int64_t>(step.seq)));
        if (!read.next()) throw sys::Error(QStringLiteral("元に戻す記録が見つかりません"));
        if (read.blob(0).isEmpty())
            throw sys::Error(QString(),
                             QStringLiteral("「%1」は元に戻せません: 変更が大きすぎて (%2 を超えて) 記録を残せませんでした")
                                 .arg(step.text,
                                      maxBytes_ >= 1024 * 1024 ? QStringLiteral("%1 MiB").arg(maxBytes_ / (1024 * 1024))
                                                               : QStringLiteral("%1 KiB").arg(maxBytes_ / 1024)),
                             QStringLiteral("何も変更していません。これより前の操作も元に戻せません。"
                                            "それより前に戻すには、バックアップから復元してください"));
        const db::Changeset changes = db::Changeset::parse(read.blob(0));
        read.next();
        db::Changeset applied = undo ? changes.inverted() : changes;
        applied.apply(c_);
        db::Statement mark = c_.prepare(QStringLiteral("UPDATE SQDB_UNDO SET UNDONE = ? WHERE SEQ = ?"));
        mark.bind(1, db::Value::of(static_cast<std::int64_t>(undo ? 1 : 0)));
        mark.bind(2, db::Value::of(static_cast<std::int64_t>(step.seq)));
        mark.execute();
        if (!applied.swaps().empty()) {
            // The tables replaced whole were exchanged with their kept tables: the step now
            // expects what they hold.
            const QByteArray data = (undo ? applied.inverted() : applied).serialize();
            db::Statement renew = c_.prepare(QStringLiteral("UPDATE SQDB_UNDO SET SIZE = ?, DATA = ? WHERE SEQ = ?"));
            renew.bind(1, db::Value::of(static_cast<std::int64_t>(data.size() + applied.keptBytes())));
            renew.bindBlob(2, data);
            renew.bind(3, db::Value::of(static_cast<std::int64_t>(step.seq)));
            renew.execute();
        }
        c_.commit();
    } catch (...) {
        c_.rollback();
        applying_ = false;
        throw;
    }
    applying_ = false;
}

}  // namespace framework
