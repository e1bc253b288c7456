// The data grid: the columns, input modes, converters and masks of its cells, held by its table
// view and the view's model, and the storing or dropping of the edits they hold.
#include "platform/ui/db_grid.h"

#include "platform/ui/grid_view.h"
#include "platform/ui/query_model.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

namespace ui {

namespace {

// The cast is unchecked; it holds because the DbGrid constructor gives its base a GridView.
detail::GridView* viewOf(QWidget* w) { return static_cast<detail::GridView*>(w); }

}  // namespace

DbGrid::DbGrid(Form& form, QWidget* parent, const QString& name, db::Query& query)
    : Control(&form, new detail::GridView(*this, query, parent), name) {}

void DbGrid::setColumns(const std::vector<std::pair<QString, QString>>& columns) {
    viewOf(widget_)->model->setColumns(columns);
}

// Field names are lower-cased here and in the other per-field tables of the view, so every lookup
// must do the same or it misses the entry.
void DbGrid::setColumnInputMode(const QString& field, InputMode m) {
    viewOf(widget_)->modes.insert(field.toLower(), m);
}

QString DbGrid::columnTitle(const QString& field) const { return viewOf(widget_)->model->titleOf(field); }

void DbGrid::setInputMode(InputMode m) { viewOf(widget_)->defaultMode = m; }

InputMode DbGrid::columnInputMode(const QString& field) const {
    const detail::GridView* v = viewOf(widget_);
    // The default is read at each lookup, so a later setInputMode still reaches the fields that
    // have no mode of their own.
    return v->modes.value(field.toLower(), v->defaultMode);
}

void DbGrid::setColumnFormat(const QString& field, CellFormat format) {
    viewOf(widget_)->model->setFormat(field, format);
}

CellFormat DbGrid::columnFormat(const QString& field) const {
    return viewOf(widget_)->model->fieldFormat(field);
}

void DbGrid::setColumnWidest(const QString& field, const QString& text) {
    viewOf(widget_)->widest.insert(field.toLower(), text);
    // The widths are worked out again at once, so this may be called after the columns are set.
    viewOf(widget_)->applyWidths(false);
}

void DbGrid::setCellFont(const QFont& f) {
    detail::GridView* view = viewOf(widget_);
    // The titles are given the font they have now as their own, so they do not follow the cells'.
    QHeaderView* titles = view->horizontalHeader();
    titles->setFont(titles->font());
    view->setFont(f);
}

bool DbGrid::columnsFit() const {
    const detail::GridView* view = viewOf(widget_);
    // Compares the sum of the section widths with the viewport, which leaves out the frame and a
    // visible vertical scroll bar. An exact match still fits.
    return view->horizontalHeader()->length() <= view->viewport()->width();
}

void DbGrid::setColumnMasked(const QString& field) { viewOf(widget_)->masked.insert(field.toLower()); }

void DbGrid::setColumnMaxLength(const QString& field, int n) {
    // Zero or a negative length removes the entry, so a lack of one is what stands for no limit.
    if (n > 0)
        viewOf(widget_)->maxLengths.insert(field.toLower(), n);
    else
        viewOf(widget_)->maxLengths.remove(field.toLower());
}

void DbGrid::setColumnConverter(const QString& field, Converter converter) {
    viewOf(widget_)->model->setConverter(field, std::move(converter));
}

void DbGrid::setColumnCaption(const QString& field, const QString& caption) {
    viewOf(widget_)->model->setCaption(field, caption);
}

void DbGrid::setColumnReadOnly(const QString& field, bool readOnly) {
    viewOf(widget_)->model->setReadOnly(field, readOnly);
}

void DbGrid::fitWholeRows(int maxHeight) {
    detail::GridView* view = viewOf(widget_);
    // Keeping the bar always shown makes its height a fixed part of the sum below; a bar that came
    // and went would cover part of the last row.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int rowHeight = view->verticalHeader()->defaultSectionSize();
    const int around = view->horizontalHeader()->sizeHint().height() +
                       view->horizontalScrollBar()->sizeHint().height() + 2 * view->frameWidth();
    // The division rounds down to whole rows: with maxHeight 200, 50 pixels around and rows of 22,
    // 150 / 22 gives 6 rows and a height of 182. At least one row is kept, even if maxHeight has
    // no room for it.
    const int rows = std::max(1, (maxHeight - around) / rowHeight);
    view->resize(view->width(), around + rows * rowHeight);
}

void DbGrid::post() { viewOf(widget_)->post(); }

void DbGrid::discardEdits() { viewOf(widget_)->discard(); }

bool DbGrid::hasPendingEdit() const { return viewOf(widget_)->holdsEdit(); }

void DbGrid::selectColumn(const QString& field) {
    detail::GridView* view = viewOf(widget_);
    const int column = view->model->columnOf(field);
    if (column < 0)
        throw sys::RangeError(QStringLiteral("表 %1 に列 %2 がありません").arg(name_, field));
    // Remembered even if there is no row to select, so that selectedField can still answer for an
    // empty grid.
    view->preferredColumn = column;
    const int row = view->query.recNo();
    // The record number serves as a zero-based row of the model. On an empty query, or if the
    // model has fewer rows, the current cell stays as it is.
    if (row >= 0 && row < view->model->rowCount())
        view->setCurrentIndex(view->model->index(row, column));
}

QString DbGrid::selectedField() const {
    const detail::GridView* view = viewOf(widget_);
    const QModelIndex current = view->currentIndex();
    return view->model->fieldName(current.isValid() ? current.column() : view->preferredColumn);
}

db::Query& DbGrid::query() const { return viewOf(widget_)->query; }

QColor DbGrid::drawnRowColor(int row) const {
    const auto& colors = viewOf(widget_)->rowColors;
    auto found = colors.find(row);
    // A row without a recorded colour gives an invalid QColor, which a caller can tell from a
    // painted one with isValid().
    return found != colors.end() ? found->second : QColor();
}

}  // namespace ui
