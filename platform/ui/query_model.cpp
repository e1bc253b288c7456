// The item model over a Query: rows and columns follow the query through its layout listener, and
// the one row being edited is stored by an UPDATE that finds the row by its values as read.
#include "platform/ui/query_model.h"

#include "platform/sys/money_format.h"

#include <sqlite3.h>

namespace ui {

using db::Connection;
using db::DatabaseError;
using db::Query;
using db::Statement;
using db::Value;

namespace {

// name quoted as an SQL identifier.
QString quoted(const QString& name) {
    QString q = name;
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

QueryModel::QueryModel(Query& query, QObject* parent) : QAbstractTableModel(parent), query_(&query) {
    // The returned number is kept because the destructor needs it to take the listener off again.
    // The fields are resolved right after, since the query may already be open and would then
    // announce nothing.
    layoutListener_ = query_->addLayoutListener([this] { queryChanged(); });
    resolveFields();
}

QueryModel::~QueryModel() {
    // The listener goes first, so that a layout change from here on cannot call queryChanged() on
    // a model being destroyed.
    query_->removeListener(layoutListener_);
    // Edits still held when the grid goes away are stored if they can be; there is nobody left
    // to tell about a failure.
    try {
        storePending();
    } catch (...) {
    }
}

void QueryModel::setColumns(const std::vector<std::pair<QString, QString>>& columns) {
    beginResetModel();
    // Pending edits are untouched by a new column list: they are keyed by the query's field index,
    // not by the column shown.
    listed_ = columns;
    resolveFields();
    endResetModel();
}

int QueryModel::fieldIndex(int column) const {
    if (column < 0 || column >= static_cast<int>(fields_.size())) return -1;
    return fields_[static_cast<std::size_t>(column)];
}

QString QueryModel::fieldName(int column) const {
    if (column < 0 || column >= static_cast<int>(names_.size())) return {};
    return names_[static_cast<std::size_t>(column)];
}

int QueryModel::columnOf(const QString& field) const {
    for (std::size_t c = 0; c < names_.size(); ++c) {
        if (names_[c].compare(field, Qt::CaseInsensitive) == 0) return static_cast<int>(c);
    }
    return -1;
}

int QueryModel::pendingRow() const { return pending_ ? pending_->row : -1; }

int QueryModel::refusedColumn() const {
    // The refusal is remembered as a field index, which is looked up among the columns shown now;
    // a field no longer listed gives -1.
    if (!pending_ || refusedField_ < 0) return -1;
    for (std::size_t c = 0; c < fields_.size(); ++c)
        if (fields_[c] == refusedField_) return static_cast<int>(c);
    return -1;
}

// Works in three steps: convert every edit, take the edits out of pending_, then run the
// statements. A throw in the first step leaves the pending row in place; a throw in a later one
// finds it already gone.
void QueryModel::storePending() {
    if (!pending_) return;
    // A refused text leaves everything as it is: the edits stay for correction.
    std::vector<Value> newValues;
    refusedField_ = -1;
    for (const auto& [field, text] : pending_->edits) {
        // Set before the conversion, so that a throw leaves it naming the refused field for
        // refusedColumn(); it goes back to -1 once all edits have converted.
        refusedField_ = field;
        const QString& name = pending_->names[static_cast<std::size_t>(field)];
        try {
            newValues.push_back(converted(name, text));
        } catch (sys::Error& e) {
            e.setSubject(captionOf(name));  // the message names the column as the user knows it
            throw;
        }
    }
    refusedField_ = -1;

    // Moving out of an optional leaves it engaged, so it is reset as well. With pending_ empty
    // before any SQL runs, a nested call to storePending() returns at once, and repainting shows
    // the held values.
    const Pending p = std::move(*pending_);
    pending_.reset();
    // The row number means something only in the result it was taken from. When queryChanged()
    // stores, it has already raised generation_, so this is false: the table is still updated, but
    // no held value or cell is touched.
    const bool sameRows = p.generation == generation_ && query_->active() &&
                          p.row < query_->recordCount();
    auto showRow = [&] {
        if (sameRows && columnCount() > 0)
            emit dataChanged(index(p.row, 0), index(p.row, columnCount() - 1));
    };

    // For columns A and B of table T this builds SELECT rowid FROM "T" WHERE CAST("A" AS TEXT) IS
    // ? AND CAST("B" AS TEXT) IS ? LIMIT 1. IS is used because = would never match a NULL. Of
    // several rows alike in all these columns, one is updated.
    QString find = QStringLiteral("SELECT rowid FROM %1 WHERE ").arg(quoted(p.table));
    for (std::size_t f = 0; f < p.names.size(); ++f) {
        if (f > 0) find += QStringLiteral(" AND ");
        // Each column compares as text, the way the query read it, so that numbers in untyped
        // columns and reals that do not survive the round trip through text still match.
        find += QStringLiteral("CAST(%1 AS TEXT) IS ?").arg(quoted(p.names[f]));
    }
    find += QStringLiteral(" LIMIT 1");
    QString update = QStringLiteral("UPDATE %1 SET ").arg(quoted(p.table));
    QString readBack = QStringLiteral("SELECT ");
    bool firstSet = true;
    // Both statements list the columns in the map's order, ascending field index, which is also
    // the order of newValues. Edits of fields 1 and 3, named B and D, give SET "B" = ?, "D" = ?
    // and SELECT "B", "D".
    for (const auto& [field, text] : p.edits) {
        const QString column = quoted(p.names[static_cast<std::size_t>(field)]);
        if (!firstSet) {
            update += QStringLiteral(", ");
            readBack += QStringLiteral(", ");
        }
        firstSet = false;
        update += column + QStringLiteral(" = ?");
        readBack += column;
    }
    update += QStringLiteral(" WHERE rowid = ?");
    readBack += QStringLiteral(" FROM %1 WHERE rowid = :row").arg(quoted(p.table));

    std::optional<Query> stored;
    Connection& c = query_->connection();
    // Finding the row and updating it are one transaction: the edit is one step of the program's
    // record of changes, and no other program changes the row in between.
    const bool own = !c.inTransaction();
    try {
        // A transaction that was already open belongs to the caller: it is neither committed nor
        // rolled back here, and the exception tells the caller of a failure.
        if (own) c.beginTransaction();
        Statement finder = c.prepare(find);
        // SQLite numbers parameters from 1, so field 0 binds to parameter 1. A value read as NULL
        // is bound as NULL, not as empty text, or IS would not match it.
        for (std::size_t f = 0; f < p.names.size(); ++f)
            finder.bind(static_cast<int>(f) + 1,
                        p.original[f].null ? Value::null() : Value::of(p.original[f].text));
        if (!finder.next())
            throw DatabaseError(SQLITE_NOTFOUND,
                                QStringLiteral("直す行がテーブル %1 に見つかりません")
                                    .arg(p.table),
                                find);
        const std::int64_t rowid = QByteArray(finder.text(0).data(),
                                              static_cast<qsizetype>(finder.text(0).size()))
                                       .toLongLong();
        Statement updater = c.prepare(update);
        // The new values take the first parameters and the rowid the one after them: with two
        // edits, 1 and 2 are values and 3 is the rowid.
        int at = 1;
        for (const Value& v : newValues) updater.bind(at++, v);
        updater.bind(at, Value::of(rowid));
        updater.execute();
        if (own) c.commit();
        // The grid shows what the table now holds, as the query would read it.
        stored.emplace(c);
        stored->setSql(readBack);
        stored->bindValue(QStringLiteral(":row"), Value::of(rowid));
        stored->open();
    } catch (...) {
        if (own) c.rollback();
        showRow();
        throw;
    }
    // k counts the columns of the read-back, while edit.first is the field index in the grid's
    // query. With edits of fields 1 and 3, columns 0 and 1 of stored go to fields 1 and 3.
    if (sameRows && stored->recordCount() == 1) {
        int k = 0;
        for (const auto& edit : p.edits) {
            query_->setValueAt(p.row, edit.first, stored->valueAt(0, k), stored->isNullAt(0, k));
            ++k;
        }
    }
    showRow();
}

void QueryModel::discardPending() {
    if (!pending_) return;
    // Row and generation are copied before the reset destroys them, and the signal comes after it,
    // so that views reading the cells again get the held values. Edits from an earlier result send
    // no signal, as their row number no longer applies.
    const int row = pending_->row;
    const bool sameRows = pending_->generation == generation_;
    pending_.reset();
    if (sameRows && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    // A table has no children, so a valid parent has no rows.
    if (parent.isValid() || !query_->active()) return 0;
    return query_->recordCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    // Counts names_, so listed columns keep their place and titles while the query is closed.
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    if (!holds(index)) return {};
    const CellFormat format = formatOf(index.column());
    if (role == Qt::TextAlignmentRole) {
        if (format == CellFormat::Text) return {};
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const int field = fieldIndex(index.column());
    if (field < 0) return {};
    QString text = heldText(index.row(), field);
    // The held edit covers the query's value only in the result it was typed into; without the
    // generation test it could appear on an unrelated row with the same number.
    if (pending_ && pending_->row == index.row() && pending_->generation == generation_) {
        auto edit = pending_->edits.find(field);
        if (edit != pending_->edits.end()) text = edit->second;
    }
    // Only what is shown is grouped: the editor, the store and a copy get the text as stored.
    if (role == Qt::DisplayRole && format == CellFormat::Money) return sys::groupedThousands(text);
    return text;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) return {};
        if (role == Qt::DisplayRole) return titles_[static_cast<std::size_t>(section)];
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    // Row headers count from 1: section 0 shows 1.
    if (role == Qt::DisplayRole && section >= 0 && section < rowCount()) return section + 1;
    return {};
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const {
    if (!holds(index)) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // A field missing from the map is editable. A column whose field the query lacks is not, since
    // an edit would have no field index to be held under.
    const auto readOnly = readOnly_.find(fieldName(index.column()).toLower());
    if (!query_->updateTable().isEmpty() && fieldIndex(index.column()) >= 0 &&
        (readOnly == readOnly_.end() || !readOnly->second))
        f |= Qt::ItemIsEditable;
    return f;
}

void QueryModel::setConverter(const QString& field, Converter converter) {
    if (converter)
        converters_[field.toLower()] = std::move(converter);
    else
        converters_.erase(field.toLower());
}

void QueryModel::setReadOnly(const QString& field, bool readOnly) {
    readOnly_[field.toLower()] = readOnly;
    // Repaints all cells, because the field may be shown anywhere or not at all. An empty grid is
    // skipped, as it has no first and last cell to name.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void QueryModel::setFormat(const QString& field, CellFormat format) {
    formats_[field.toLower()] = format;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

CellFormat QueryModel::formatOf(int column) const { return fieldFormat(fieldName(column)); }

CellFormat QueryModel::fieldFormat(const QString& field) const {
    const auto found = formats_.find(field.toLower());
    return found != formats_.end() ? found->second : CellFormat::Text;
}

QString QueryModel::titleOf(const QString& field) const {
    // The first listed entry for the field decides; a field not listed is its own title.
    for (const auto& [name, title] : listed_)
        if (name.compare(field, Qt::CaseInsensitive) == 0) return title.isEmpty() ? name : title;
    return field;
}

void QueryModel::setCaption(const QString& field, const QString& caption) {
    captions_[field.toLower()] = caption;
}

QString QueryModel::captionOf(const QString& field) const {
    const auto found = captions_.find(field.toLower());
    return found != captions_.end() ? found->second : titleOf(field);
}

void QueryModel::check(const QModelIndex& index, const QString& text) const {
    if (!holds(index) || text == data(index, Qt::EditRole).toString()) return;
    const QString name = fieldName(index.column());
    try {
        // Only the exception matters here; the converted value is discarded, and storePending()
        // converts again when the row is stored.
        converted(name, text);
    } catch (sys::Error& e) {
        e.setSubject(captionOf(name));
        throw;
    }
}

Value QueryModel::converted(const QString& field, const QString& text) const {
    const auto found = converters_.find(field.toLower());
    // A converter also receives the empty text and decides what it means; the NULL rule below
    // applies only without one.
    if (found != converters_.end()) return found->second(text);
    return text.isEmpty() ? Value::null() : Value::of(text);
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const int row = index.row();
    const int field = fieldIndex(index.column());
    const QString text = value.toString();
    // Only one row is held at a time, so another row's edits are stored first. This gives up only
    // if a refused text is still pending; after a failed statement those edits are already dropped
    // and the new one goes ahead.
    if (pending_ && (pending_->row != row || pending_->generation != generation_) && !storeOrReport(false))
        return false;
    if (!pending_) {
        if (text == heldText(row, field)) return true;
        Pending p;
        refusedField_ = -1;
        p.row = row;
        p.generation = generation_;
        p.table = query_->updateTable();
        // All fields are copied, not just those shown, because storePending() finds the row by
        // every one of them, and may do so after the query has closed.
        for (int f = 0; f < query_->fieldCount(); ++f) {
            p.names.push_back(query_->column(f).name);
            p.original.push_back({query_->valueAt(row, f), query_->isNullAt(row, f)});
        }
        pending_ = std::move(p);
    }
    // Typing the original text back withdraws the edit: with "5" as read, "7" and then "5" leaves
    // no edits, and the pending row is dropped without an UPDATE.
    if (text == pending_->original[static_cast<std::size_t>(field)].text)
        pending_->edits.erase(field);
    else
        pending_->edits[field] = text;
    if (pending_->edits.empty()) pending_.reset();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void QueryModel::queryChanged() {
    // Raised before storing, so that storePending() treats the old row number as stale and leaves
    // the new result alone.
    ++generation_;
    storeOrReport(true);
    beginResetModel();
    resolveFields();
    endResetModel();
}

void QueryModel::resolveFields() {
    fields_.clear();
    names_.clear();
    titles_.clear();
    if (listed_.empty()) {
        const int count = query_->active() ? query_->fieldCount() : 0;
        for (int f = 0; f < count; ++f) {
            fields_.push_back(f);
            names_.push_back(query_->column(f).name);
            titles_.push_back(query_->column(f).name);
        }
        return;
    }
    // fields_, names_ and titles_ run in parallel, one entry per column. A name the query lacks
    // still gets its entry, with field -1: its column stays, titled but empty.
    for (const auto& [name, title] : listed_) {
        const std::optional<int> field = query_->active() ? query_->findField(name) : std::nullopt;
        fields_.push_back(field.value_or(-1));
        names_.push_back(name);
        titles_.push_back(title.isEmpty() ? name : title);
    }
}

bool QueryModel::storeOrReport(bool dropRefused) {
    QString failure;
    try {
        storePending();
        return true;
    } catch (const sys::Error& e) {
        failure = e.text();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Edits that were refused are still pending: dropped when their rows are gone.
    if (dropRefused) discardPending();
    if (onStoreFailed) {
        try {
            onStoreFailed(failure);
        } catch (...) {
            // The report runs inside the query's listeners, which must not see it fail.
        }
    }
    // True means nothing is left pending, not that the store succeeded: edits lost to a failed
    // statement also give true.
    return !pending_;
}

bool QueryModel::holds(const QModelIndex& index) const {
    // An index of another model, such as a proxy over this one, is rejected, as its rows and
    // columns may be numbered differently.
    return index.isValid() && index.model() == this && index.row() < rowCount() &&
           index.column() < columnCount();
}

QString QueryModel::heldText(int row, int field) const {
    if (!query_->active() || row < 0 || row >= query_->recordCount() || field < 0 ||
        field >= query_->fieldCount())
        return {};
    try {
        return query_->valueAt(row, field);
    } catch (const DatabaseError&) {
        // A row the query could not read (the table changed under it) is drawn empty; the
        // cursor's own reads report the failure.
        return {};
    }
}

}  // namespace ui
