// The Qt item model through which a grid shows a Query: one row per result row, the listed
// columns, and in-cell edits held for one row until they are stored into the query's update table.
#pragma once

#include "platform/db/database.h"

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace db {

// The query must outlive the model. Rows and columns follow the query: the model resets itself
// each time the query opens or closes. Cells are editable when the query names an update table.
class QueryModel : public QAbstractTableModel {
public:
    // A model of query that follows its opens and closes until destroyed.
    explicit QueryModel(Query& query, QObject* parent = nullptr);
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
    Query& query() const { return *query_; }

    // The row holding edits not yet stored, or -1.
    int pendingRow() const;
    // Stores the pending row: one UPDATE of the update table setting the edited columns (text, or
    // NULL for empty text) on the first row whose columns all read as the row's values did. On
    // success the held values take the new ones. Raises DatabaseError when the statement fails or
    // finds no row; the edits are then dropped and the old values shown again. No effect without
    // a pending row.
    void storePending();
    // Drops the pending row's edits and shows the held values again.
    void discardPending();
    // Receives the error text when pending edits could not be stored on their own (the query
    // reopening under them, an edit arriving for another row); unset, such errors are dropped.
    std::function<void(const QString&)> onStoreFailed;

    // The table model: the query's rows (none while closed), the listed columns, cell texts for
    // the display and edit roles, centred column titles, and editable cells with an update table.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Holds an edit of the cell for its row; an edit of another row stores the pending row first.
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
    void storeOrReport();
    bool holds(const QModelIndex& index) const;
    QString heldText(int row, int field) const;

    Query* query_;
    int layoutListener_ = 0;
    std::vector<std::pair<QString, QString>> listed_;
    std::vector<int> fields_;
    std::vector<QString> names_;
    std::vector<QString> titles_;
    std::optional<Pending> pending_;
    unsigned generation_ = 0;
};

}  // namespace db
