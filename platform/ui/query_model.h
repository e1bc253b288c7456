// The Qt item model through which a grid shows a Query: one row per result row, the listed
// columns, and in-cell edits held for one row until they are stored into the query's update table.
#pragma once

#include "platform/db/database.h"
#include "platform/ui/control.h"

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ui {

// The query must outlive the model. Rows and columns follow the query: the model resets itself
// each time the query opens or closes. Cells are editable when the query names an update table,
// except in columns made read-only.
class QueryModel : public QAbstractTableModel {
public:
    // Turns an edited cell's text into the value stored; raises sys::ConversionError (naming the
    // column and the text) to refuse it.
    using Converter = std::function<db::Value(const QString& text)>;

    // A model of query that follows its opens and closes until destroyed.
    explicit QueryModel(db::Query& query, QObject* parent = nullptr);
    // Stores edits still pending if it can; failures are dropped, with nobody left to tell.
    ~QueryModel() override;

    // Shows the listed fields (name, title; an empty title shows the name) in order; every field of
    // the query under its own name when the list is empty.
    void setColumns(const std::vector<std::pair<QString, QString>>& columns);
    // The query's field index a column shows, or -1 when the query has no such field now.
    int fieldIndex(int column) const;
    // The field name a column shows; empty for a column out of range.
    QString fieldName(int column) const;
    // The column that shows a field (names compare case-insensitively), or -1.
    int columnOf(const QString& field) const;
    db::Query& query() const { return *query_; }
    // The conversion of a field's edits (names compare case-insensitively); an empty converter
    // removes it. A field without one stores its text, the empty text as NULL.
    void setConverter(const QString& field, Converter converter);
    // The title of a field's column as the grid shows it (the field's name when it has none).
    QString titleOf(const QString& field) const;
    // Makes a field's cells read-only, or editable again.
    void setReadOnly(const QString& field, bool readOnly);
    // The caption messages name a field's column by where its title is the field's own name (SD
    // shown under its name is told as 区分); the title otherwise.
    void setCaption(const QString& field, const QString& caption);
    QString captionOf(const QString& field) const;
    // Checks the text typed into a cell: raises what the field's converter raises for it, its
    // subject the column's caption; a text the cell shows already passes.
    void check(const QModelIndex& index, const QString& text) const;
    // How a field's cells are shown (names compare case-insensitively); Text when never set.
    void setFormat(const QString& field, CellFormat format);
    // The format of the field a column shows.
    CellFormat formatOf(int column) const;
    // The format of a field's cells.
    CellFormat fieldFormat(const QString& field) const;

    // The row holding edits not yet stored, or -1.
    int pendingRow() const;
    // The column whose text the last store refused while it is still pending, or -1.
    int refusedColumn() const;
    // Stores the pending row: every edit goes through its field's converter first; a refused text
    // raises sys::ConversionError, whose subject is the column's title, and nothing is stored, the
    // edits staying pending for correction. Then one UPDATE of the update table sets the edited
    // columns on the first row whose columns all read as the row's values did, and the held values
    // take what the table now holds. Raises db::DatabaseError when a statement fails or finds no
    // row; the edits are then dropped and the old values shown again. No effect without a pending
    // row.
    void storePending();
    // Drops the pending row's edits and shows the held values again.
    void discardPending();
    // Receives the error text when pending edits could not be stored on their own (the query
    // closing under them, which drops them; an edit arriving for another row, which is refused
    // while the pending row's text is); unset, such errors are dropped.
    std::function<void(const QString&)> onStoreFailed;

    // The table model: the query's rows (none while closed), the listed columns, cell texts for
    // the display role in the column's format and as stored for the edit role, number and money
    // cells right-aligned, centred column titles, and editable cells with an update table.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Holds an edit of the cell for its row; an edit of another row stores the pending row first
    // and is refused (false) when that row's text is refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    struct Cell {
        QString text;
        bool null = true;
    };
    // A row being edited: its values as read, the query's column names then, and the edits by
    // field index.
    struct Pending {
        int row = -1;
        unsigned generation = 0;
        QString table;
        std::vector<QString> names;
        std::vector<Cell> original;
        std::map<int, QString> edits;
    };

    void queryChanged();
    void resolveFields();
    bool storeOrReport(bool dropRefused);
    db::Value converted(const QString& field, const QString& text) const;

    bool holds(const QModelIndex& index) const;
    QString heldText(int row, int field) const;

    db::Query* query_;
    int layoutListener_ = 0;
    std::vector<std::pair<QString, QString>> listed_;
    std::vector<int> fields_;
    std::vector<QString> names_;
    std::vector<QString> titles_;
    std::map<QString, Converter> converters_;  // by lower-case field name
    std::map<QString, bool> readOnly_;         // by lower-case field name
    std::map<QString, QString> captions_;      // by lower-case field name
    std::map<QString, CellFormat> formats_;    // by lower-case field name
    std::optional<Pending> pending_;
    int refusedField_ = -1;  // the field index of the refused edit
    unsigned generation_ = 0;
};

}  // namespace ui
