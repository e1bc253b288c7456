// The grid's table view over a QueryModel: its current row and the query's cursor follow each
// other, rows are painted through onDrawCell, and in-cell edits are stored as the view leaves a
// row and before anything uses the query; and the delegate that paints and edits its cells.
#include "platform/ui/grid_view.h"

#include "platform/sys/money_format.h"
#include "platform/ui/event_boundary.h"
#include "platform/ui/keys.h"
#include "platform/ui/query_model.h"
#include "platform/ui/widget_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace ui::detail {

namespace {

constexpr int kDefaultChars = 10;  // columns whose field has no display width
constexpr int kCellPadding = 8;    // pixels around a cell's text

// The cell a cell editor edits, kept on the editor.
const char* const kEditorRow = "gridRow";
const char* const kEditorColumn = "gridColumn";

// The text of a refusal for the error box.
QString refusalText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const sys::Error& e) {
        return e.text();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return {};
}

}  // namespace

GridView::GridView(DbGrid& grid, db::Query& q, QWidget* parent)
    : QTableView(parent), owner(grid), query(q), model(new QueryModel(q, this)) {
    setModel(model);
    setItemDelegate(new GridDelegate(*this));
    // No selection: the current cell has the focus mark, and the program colours the current row.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setFocusPolicy(Qt::StrongFocus);
    verticalHeader()->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    model->onStoreFailed = [](const QString& text) { showError(text); };
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        rowColors.clear();
        applyWidths(true);
        // A reopened query is shown from its first column again (a column chosen before, such as
        // the memo column a key moved to, does not carry over).
        preferredColumn = 0;
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
        followQuery();
    });
    cursorListener_ = query.addCursorListener([this] { followQuery(); });
    postListener_ = query.addPostListener([this] { post(); });
    applyWidths(true);
    followQuery();
}

GridView::~GridView() {
    query.removeListener(cursorListener_);
    query.removeListener(postListener_);
}

void GridView::commitEditor() {
    if (QWidget* editor = openEditor()) commitData(editor);
}

QWidget* GridView::openEditor(QModelIndex* at) const {
    if (state() != EditingState) return nullptr;
    const QModelIndex current = currentIndex();
    if (at) *at = current;
    return indexWidget(current);
}

bool GridView::acceptEditor() {
    QModelIndex at;
    auto* line = qobject_cast<QLineEdit*>(openEditor(&at));
    return !line || acceptText(line, at);
}

bool GridView::acceptText(QLineEdit* line, const QModelIndex& at) {
    const QString text = line->text();
    try {
        model->check(at, text);
    } catch (...) {
        const bool told = refusal_.editor == line && refusal_.text == text;
        refusal_ = {line, text, std::current_exception()};
        line->selectAll();
        if (!told) showError(refusalText(refusal_.error));
        return false;
    }
    if (refusal_.editor == line) refusal_ = {};
    return true;
}

bool GridView::holdsEdit() const {
    if (model->pendingRow() >= 0) return true;
    QModelIndex at;
    auto* line = qobject_cast<QLineEdit*>(openEditor(&at));
    return line && line->text() != model->data(at, Qt::EditRole).toString();
}

bool GridView::focusEditor() {
    auto* line = qobject_cast<QLineEdit*>(openEditor());
    if (!line) return false;
    line->setFocus(Qt::OtherFocusReason);
    line->selectAll();
    return true;
}

void GridView::commitData(QWidget* editor) {
    // A text the column refuses never reaches the model: its editor stays open on it.
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line) {
        const QModelIndex at = model->index(editor->property(kEditorRow).toInt(), editor->property(kEditorColumn).toInt());
        if (!acceptText(line, at)) return;
    }
    QTableView::commitData(editor);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (hint != QAbstractItemDelegate::RevertModelCache && line && refusal_.editor == line &&
        refusal_.text == line->text()) {
        // The refused text stays in its open editor, selected for correction.
        QMetaObject::invokeMethod(this, [this] { focusEditor(); }, Qt::QueuedConnection);
        return;
    }
    // Esc abandons the edit: the cell shows its value again.
    if (refusal_.editor == editor) refusal_ = {};
    QTableView::closeEditor(editor, hint);
}

void GridView::discard() {
    refusal_ = {};
    if (state() == EditingState)
        if (QWidget* editor = indexWidget(currentIndex())) closeEditor(editor, QAbstractItemDelegate::NoHint);
    model->discardPending();
}

void GridView::post() {
    // The grid's own moves of the cursor have stored the row already.
    if (posting_ || following_) return;
    QScopedValueRollback guard(posting_, true);
    // A refused text in the open editor stops the action that needs the edits, and is told by it.
    QModelIndex at;
    if (auto* line = qobject_cast<QLineEdit*>(openEditor(&at))) {
        try {
            model->check(at, line->text());
        } catch (...) {
            refusal_ = {line, line->text(), std::current_exception()};
            line->selectAll();
            QMetaObject::invokeMethod(this, [this] { focusEditor(); }, Qt::QueuedConnection);
            throw;
        }
    }
    commitEditor();
    try {
        model->storePending();
    } catch (...) {
        if (model->pendingRow() >= 0) reopenRefused();
        throw;
    }
}

bool GridView::storePending() {
    if (!acceptEditor()) return false;
    try {
        post();
    } catch (const sys::Error& e) {
        showError(e.text());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    return model->pendingRow() < 0;
}

void GridView::reopenRefused() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            const int row = model->pendingRow();
            if (row < 0) return;
            const int refused = model->refusedColumn();
            const QModelIndex cell = model->index(row, refused >= 0 ? refused : std::max(0, currentIndex().column()));
            if (!hasFocus() && !isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
            if (currentIndex() != cell) setCurrentIndex(cell);
            if (state() != EditingState) edit(cell);
        },
        Qt::QueuedConnection);
}

void GridView::followQuery() {
    if (following_) return;
    const int row = query.recNo();
    const int columns = model->columnCount();
    if (row >= 0 && row < model->rowCount() && columns > 0) {
        const int column = currentIndex().isValid() ? currentIndex().column()
                                                    : std::clamp(preferredColumn, 0, columns - 1);
        const QModelIndex target = model->index(row, column);
        if (target != currentIndex()) {
            QScopedValueRollback guard(following_, true);
            selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
        }
        scrollTo(target);
    }
    viewport()->update();
}

int GridView::cellWidth(const QString& text) const {
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.font = font();
    option.fontMetrics = QFontMetrics(option.font);
    option.text = text;
    option.features |= QStyleOptionViewItem::HasDisplay;
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width() +
           (showGrid() ? 1 : 0);
}

int GridView::widthOf(int column) {
    const QFontMetrics metrics(font());
    const int field = model->fieldIndex(column);
    int chars = field >= 0 && query.active() && field < query.fieldCount() ? query.displayWidth(field) : 0;
    if (chars <= 0) chars = kDefaultChars;
    // The catalog's display width is the floor; the caption and the widest value of the
    // column's kind (an amount of that many characters, grouped) show whole above it.
    int width = chars * metrics.horizontalAdvance(QLatin1Char('0')) + kCellPadding;
    const CellFormat format = model->formatOf(column);
    if (format == CellFormat::Money)
        width = std::max(width, cellWidth(sys::groupedThousands(QLatin1Char('-') + QString(chars - 1, QLatin1Char('9')))));
    const QString declared = widest.value(model->fieldName(column).toLower());
    if (!declared.isEmpty())
        width = std::max(width, cellWidth(format == CellFormat::Money ? sys::groupedThousands(declared) : declared));
    if (format == CellFormat::Text) width = std::max(width, shownTextWidth(column));
    return std::max(width, horizontalHeader()->sectionSizeHint(column));
}

int GridView::shownTextWidth(int column) {
    int& grown = shownTextWidths_[static_cast<std::size_t>(column)];
    const int rows = model->rowCount();
    if (rows == 0 || viewport()->height() <= 0) return grown;
    const int top = std::max(0, rowAt(0));
    const int bottom = rowAt(viewport()->height() - 1);
    for (int r = top; r <= (bottom < 0 ? rows - 1 : bottom); ++r)
        grown = std::max(grown, cellWidth(model->data(model->index(r, column)).toString()));
    return grown;
}

void GridView::applyWidths(bool force) {
    const QFontMetrics metrics(font());
    const int columns = model->columnCount();
    if (force) {
        appliedWidths_.assign(static_cast<std::size_t>(columns), -1);
        // A reopened query shows its texts afresh: a column grows only for the texts it shows.
        shownTextWidths_.assign(static_cast<std::size_t>(columns), 0);
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setDefaultSectionSize(metrics.height() + kCellPadding / 2);
    }
    appliedWidths_.resize(static_cast<std::size_t>(columns), -1);
    shownTextWidths_.resize(static_cast<std::size_t>(columns), 0);
    for (int c = 0; c < columns; ++c) {
        const int width = widthOf(c);
        int& applied = appliedWidths_[static_cast<std::size_t>(c)];
        if (applied == width) continue;
        applied = width;
        setColumnWidth(c, width);
    }
}

InputMode GridView::modeOf(int column) const {
    return modes.value(model->fieldName(column).toLower(), defaultMode);
}

void GridView::keyPressEvent(QKeyEvent* e) {
    // The row is stored before the handler runs, so that what it reads is what the grid shows;
    // a refused text takes the key, its cell opened again for correction.
    if (owner.onKeyDown && virtualKey(e->key()) != 0 && !storePending()) {
        e->accept();
        return;
    }
    if (deliverKey(owner.onKeyDown, e) != KeyResult::Passed) {
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Copy)) {
        // A copied cell is the value as stored, not as shown (an amount without its commas).
        QGuiApplication::clipboard()->setText(model->data(currentIndex(), Qt::EditRole).toString());
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // A refused text in the editor of the cell left keeps the cursor on that cell, the editor open.
    if (!following_ && previous.isValid() && state() == EditingState) {
        auto* line = qobject_cast<QLineEdit*>(indexWidget(previous));
        if (line && !acceptText(line, previous)) {
            QScopedValueRollback guard(following_, true);
            selectionModel()->setCurrentIndex(previous, QItemSelectionModel::NoUpdate);
            QMetaObject::invokeMethod(this, [this] { focusEditor(); }, Qt::QueuedConnection);
            viewport()->update();
            return;
        }
    }
    // The base commits an open editor's text into the model first.
    QTableView::currentChanged(current, previous);
    if (current.isValid()) preferredColumn = current.column();
    const int pending = model->pendingRow();
    if (pending >= 0 && pending != current.row() && !storePending()) {
        // A refused text keeps the cursor on its row; reopenRefused brings the cell back.
        QScopedValueRollback guard(following_, true);
        selectionModel()->setCurrentIndex(model->index(pending, std::max(0, previous.column())),
                                          QItemSelectionModel::NoUpdate);
        viewport()->update();
        return;
    }
    if (!following_ && current.isValid() && current.row() != query.recNo()) {
        QScopedValueRollback guard(following_, true);
        query.setRecNo(current.row());
    }
    // The whole current row is painted differently, not only the current cell.
    viewport()->update();
}

void GridView::paintEvent(QPaintEvent* e) {
    // Display widths may be set after the query opened; they take effect at the next paint.
    applyWidths(false);
    QTableView::paintEvent(e);
}

void GridView::changeEvent(QEvent* e) {
    QTableView::changeEvent(e);
    if (e->type() == QEvent::FontChange) applyWidths(true);
}

void GridView::keyboardSearch(const QString&) {
    // Typing in the grid edits the cell or goes to the key handler; it never jumps to a row.
}

GridDelegate::GridDelegate(GridView& view) : QStyledItemDelegate(&view), view_(view) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const int row = index.row();
    QColor background;
    if (view_.owner.onDrawCell) {
        guarded([&] { background = view_.owner.onDrawCell(row, index.column(), row == view_.query.recNo()); });
    }
    view_.rowColors[row] = background;
    if (background.isValid()) painter->fillRect(option.rect, background);
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (!editor) return editor;
    applyInputMode(editor, view_.modeOf(index.column()));
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        keepOneLine(line);
        const int most = view_.maxLengths.value(view_.model->fieldName(index.column()).toLower(), 0);
        if (most > 0) line->setMaxLength(most);
    }
    editor->setProperty(kEditorRow, index.row());
    editor->setProperty(kEditorColumn, index.column());
    return editor;
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason) return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (view_.masked.contains(view_.model->fieldName(index.column()).toLower()))
        option->text = QString(option->text.size(), QLatin1Char('*'));
}

}  // namespace ui::detail
