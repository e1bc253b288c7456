// The windowed main form base: window and controls, and the entry-panel conventions the programs
// share.
#include "framework/entry_form.h"

#include "platform/sys/checked.h"
#include "platform/sys/dates.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/event_boundary.h"
#include "platform/ui/keys.h"

#include <QFontMetrics>
#include <algorithm>
#include <QWidget>

namespace framework {

EntryForm::EntryForm(ProgramTraits traits, const QString& formName, const QString& caption)
    : RecordForm(std::move(traits)), form_(formName, caption) {
    form_.onActivate = [this] { FormActivate(); };
    form_.onDeactivate = [this] { FormDeactivate(); };
    // Setting key to 0 marks F9 as used up; with a modifier held, the key passes on untouched.
    form_.onKeyDown = [this](int& key, int shift) {
        if (key != ui::vk::F9 || shift != ui::ssNone) return;
        key = 0;
        openChart();
    };
    // The hook captures this, so the destructor has to remove it by the handle kept here.
    failureHook_ = ui::addFailureHook([this] { reloadGridsAfterUndo(); });
}

EntryForm::~EntryForm() {
    // Removed before anything else goes, so that a failure raised during the teardown cannot start
    // a reload over controls that are being destroyed.
    ui::removeFailureHook(failureHook_);
    // The program's part of the form is gone already: an edit still open in a grid must not reach
    // its converters or handlers while the controls go.
    for (const auto& c : controls_) {
        if (auto* grid = dynamic_cast<ui::DbGrid*>(c.get())) {
            // The try stands inside the loop: a grid that fails to discard its edit does not keep
            // the later grids from discarding theirs.
            try {
                grid->discardEdits();
            } catch (...) {  // a destructor stays quiet
            }
        }
    }
    while (!controls_.empty()) controls_.pop_back();
}

void EntryForm::drawTabCaption(bool active, ui::PageControl::TabCanvas& canvas) {
    canvas.fontColor = active ? ui::colors::red() : ui::colors::black();
}

// Rows other than the current one get a default-constructed QColor, which is invalid and so names
// no colour.
QColor EntryForm::currentRowColor(bool currentRow) { return currentRow ? ui::colors::yellow() : QColor(); }

ui::Label* EntryForm::caption(QWidget* parent, const QString& text, int left, int top, int px) {
    ui::Label* l = make<ui::Label>(parent, QString(), text);
    l->setFont(ui::programFont(px));
    // Measured with the same font the label was just given; the extra 4 and 2 pixels leave room
    // around the text.
    const QFontMetrics fm(ui::programFont(px));
    l->setBounds(left, top, fm.horizontalAdvance(text) + 4, fm.height() + 2);
    return l;
}

ui::Label* EntryForm::fittedCaption(QWidget* parent, const QString& text, int left, int top, int width, int px) {
    ui::Label* l = caption(parent, text, left, top, px);
    // caption() has already sized the label to its text, so its width is the natural one. A text
    // of 120 pixels in a width of 100 is cut to 100 and shrunk; one of 80 keeps its own bounds.
    if (l->widget()->width() > width) {
        l->setBounds(left, top, width, l->widget()->height());
        l->setShrinkToFit(true);
    }
    return l;
}

ui::Edit* EntryForm::makeEdit(QWidget* parent, const QString& name, int left, int top, int width, int height,
                              ui::TextAlign align, ui::InputMode mode) {
    ui::Edit* e = make<ui::Edit>(parent, name);
    e->setBounds(left, top, width, height);
    e->setAlignment(align);
    e->setInputMode(mode);
    e->setColor(ui::colors::window());
    // The field starts with its own name as text, which stays until something such as clearPanel
    // or loadPanel replaces it.
    e->setText(name);
    return e;
}

void EntryForm::showHint(const QString& hint) {
    if (hintLine_) hintLine_->setCaption(hint);
}

void EntryForm::fieldEnter(ui::Edit* e, const QString& hint) {
    e->setColor(ui::colors::yellow());
    // An empty hint leaves the hint line as it is, and fieldExit likewise clears it only for a
    // field that has a hint.
    if (!hint.isEmpty()) showHint(hint);
}

void EntryForm::fieldExit(ui::Edit* e, const QString& hint) {
    e->setColor(ui::colors::window());
    if (!hint.isEmpty()) showHint(QString());
}

// True means the key was used and set to 0. Enter moves on to the next control; Escape goes to the
// page tabs when asked for and a page control exists, else back to the previous control.
bool EntryForm::navigateKey(ui::Edit* e, int& key, bool escToTabs) {
    if (key == ui::vk::Enter) {
        key = 0;
        form_.focusNext(e, true);
        return true;
    }
    if (key == ui::vk::Escape) {
        key = 0;
        if (escToTabs && pageControl_)
            pageControl_->focusTabs();
        else
            form_.focusNext(e, false);
        return true;
    }
    return false;
}

bool EntryForm::dateKey(ui::Edit* e, int& key, int shift) {
    if (key != ui::vk::Up && key != ui::vk::Down) return false;
    // Kept because key is set to 0 before ucDt, which needs to know which arrow was pressed.
    const int k = key;
    key = 0;
    QString t = e->text();
    ucDt(t, k, shift);
    e->setText(t);
    return true;
}

void EntryForm::wireField(ui::Edit* e, FieldWiring w) {
    e->onEnter = [this, e, hint = w.hint, f = w.onEnter] {
        fieldEnter(e, hint);
        if (f) f();
    };
    // The leaving check runs first: a text it refuses keeps the field focused, yellow and hinted.
    e->onExit = [this, e, hint = w.hint, f = w.onExit] {
        if (f) f();
        fieldExit(e, hint);
    };
    e->onKeyDown = [this, e, w](int& key, int shift) {
        // An explicit target for Enter or Escape wins over the general navigation, and w.onKey
        // sees only the keys that both leave. The lambda holds its own copy of w, since the
        // parameter is gone by the time a key arrives.
        ui::Control* target = key == ui::vk::Enter ? w.enterTo : key == ui::vk::Escape ? w.escTo : nullptr;
        if (target) {
            key = 0;
            target->setFocus();
            return;
        }
        if (navigateKey(e, key, w.escToTabs)) return;
        if (w.onKey && key != 0 && w.onKey(key, shift)) key = 0;
    };
}

// An empty field passes, so a date that is required needs checkRegistrationDate. A readable date
// is written back in the form formatDate gives, so that differently typed texts end up alike.
bool EntryForm::checkDateField(ui::Edit* e) {
    if (e->text().isEmpty()) return true;
    const std::optional<sys::Date> d = sys::parseDate(e->text());
    if (!d) {
        ui::dialogs().message(QStringLiteral("日付を確認してください"));
        e->setFocus();
        return false;
    }
    e->setText(sys::formatDate(*d));
    return true;
}

void EntryForm::checkWholeNumber(const ui::Edit* e) {
    // The converted number is thrown away: the call is made for the failure it raises, worded with
    // the field's title. A blank field passes.
    if (!e->text().trimmed().isEmpty()) sys::toInt(e->text(), e->title());
}

bool EntryForm::checkRegistrationDate(ui::Edit* e) {
    // Blanks alone count as missing here; checkDateField lets only a truly empty text through
    // without parsing it.
    if (e->text().trimmed().isEmpty()) {
        ui::dialogs().message(QStringLiteral("日付を入力してください"));
        e->setFocus();
        return false;
    }
    return checkDateField(e);
}

// Reads DT from the row q stands on, which after reloadGrid is the last one: 28 February 2023
// there proposes 1 March 2023. With rows present, slot 1 is overwritten, even when nothing is
// proposed, so a caller must not keep a value in it.
QString EntryForm::nextDate(db::Query& q) {
    if (!q.active() || q.recordCount() == 0) return QString();
    sa(1) = q.asString(QStringLiteral("DT"));
    // A stored date that cannot be read (an empty one, one read in from a file) proposes nothing,
    // and neither does the last day of year 9999.
    const std::optional<sys::Date> last = sys::parseDate(sa(1));
    const sys::Date next = last ? sys::addDays(*last, 1) : sys::Date{};
    sa(1) = last && next.ok() && int(next.year()) <= 9999 ? sys::formatDate(next) : QString();
    return sa(1);
}

QString EntryForm::nextRecordNumber(const QString& maxSql) {
    db::Query& qw = dm().qw;
    qw.close();
    qw.setSql(maxSql);
    qw.open();
    // A maximum over an empty table comes back as one row holding NULL; that and no row at all
    // both count as 0, so the first number is 1. A highest number of 41 gives 42.
    const std::int32_t top = qw.recordCount() == 0 || qw.isNull(0) ? 0 : qw.asInteger(0);
    qw.close();
    return QString::number(sys::add(top, 1));
}

void EntryForm::wireGrid(ui::DbGrid* grid, const QString& hint, std::vector<GridKey> keys) {
    grid->onEnter = [this, hint] { showHint(hint); };
    grid->onExit = [this] { showHint(QString()); };
    grid->onKeyDown = [keys = std::move(keys)](int& key, int) {
        for (const auto& [k, action] : keys) {
            if (key != k) continue;
            // Cleared before the action runs, so the key stays used up even if the action raises.
            // The first entry for a key wins, and modifiers are not looked at.
            key = 0;
            action();
            return;
        }
    };
}

// Only remembers the pairs. The length limits are set by reloadGrid for the same table, so fields
// bound after a load stay unlimited by it until the next one.
void EntryForm::bindFields(const QString& table, std::initializer_list<std::pair<ui::Edit*, const char*>> fields) {
    for (const auto& [edit, column] : fields) boundFields_.push_back({table, QString::fromUtf8(column), edit});
}

void EntryForm::reloadGrid(db::Query& q, const QString& table, const QString& p0) {
    reloadGrid(q, table, QStringList{p0});
}

void EntryForm::reloadGrid(db::Query& q, const QString& table, const QStringList& params) {
    // An edit still held in a grid over q is stored first; a refused one stops the reload here.
    q.post();
    // Replaces the entry of the previous load of q, and is set before the query opens, so it is
    // there even when opening fails.
    gridLoads_[&q] = GridLoad{table, swh, params};
    ui::BusyCursor busy;
    // stnm has to name the table before ucSql(1) runs; the statement is then taken from sqw and
    // the column rows from qst.
    stnm = table;
    ucSql(1);
    q.close();
    q.setSql(sqw);
    for (qsizetype n = 0; n < params.size(); ++n) {
        const QString name = QStringLiteral(":p%1").arg(n);
        // A parameter the statement does not mention is skipped, so callers may pass more values
        // than a given statement uses.
        if (sqw.contains(name)) q.bindValue(name, db::Value::of(params[n]));
    }
    q.open();
    // Leaves the cursor on the last row, the one nextDate continues from.
    q.last();
    db::Query& cols = dm().qst;
    const int dpw = cols.fieldIndex(QStringLiteral("DPW"));
    int i = 0;
    // Column rows and result fields are paired by position alone, so the statement must return its
    // columns in the order qst lists them. The shorter of the two ends the loop, and a NULL width
    // becomes 0.
    for (cols.first(); !cols.eof() && i < q.fieldCount(); cols.next(), ++i)
        q.setDisplayWidth(i, cols.isNull(dpw) ? 0 : cols.asInteger(dpw));
    // Cells edited in the grids over q are stored as a registration stores the column.
    const std::vector<ColumnDef> columns = loadedColumns();
    for (const BoundField& f : boundFields_) {
        if (f.table.compare(table, Qt::CaseInsensitive) != 0) continue;
        for (const ColumnDef& column : columns) {
            if (column.name.compare(f.column, Qt::CaseInsensitive) == 0)
                f.edit->setMaxLength(column.isText() ? column.cutLength() : 0);
        }
    }
    for (const std::unique_ptr<ui::Control>& c : controls_) {
        auto* grid = dynamic_cast<ui::DbGrid*>(c.get());
        if (!grid || &grid->query() != &q) continue;
        for (const ColumnDef& column : columns) {
            // The column is captured by value because the converter is called long after the local
            // columns vector is gone.
            grid->setColumnConverter(column.name, [column](const QString& text) {
                return convertValue(text, column.conversionKind(), column.cutLength(), column.name).value;
            });
            // A cell takes no more characters than its column keeps, as a panel field.
            grid->setColumnMaxLength(column.name, column.isText() ? column.cutLength() : 0);
            // A registration's refused value is told by the caption the grid shows for it.
            setColumnCaption(table, column.name, grid->columnTitle(column.name));
        }
    }
    alignNumberColumns(q, columns);
}

void EntryForm::alignNumberColumns(db::Query& q, const std::vector<ColumnDef>& columns) {
    for (const std::unique_ptr<ui::Control>& c : controls_) {
        auto* grid = dynamic_cast<ui::DbGrid*>(c.get());
        if (!grid || &grid->query() != &q) continue;
        // Only columns still in plain Text format are switched, so a format chosen earlier for a
        // number column survives each reload.
        for (const ColumnDef& column : columns)
            if (!column.isText() && grid->columnFormat(column.name) == ui::CellFormat::Text)
                grid->setColumnFormat(column.name, ui::CellFormat::Number);
    }
}

void EntryForm::reloadGridsAfterUndo() {
    // The rollback count tells whether the failure undid anything: if it equals the count last
    // seen, the grids still match the database. The new count is stored before the reload, so a
    // failure during the reload does not start another one for the same rollback.
    if (!hasDataModule() || dm().csq.rollbacks() == seenRollbacks_) return;
    seenRollbacks_ = dm().csq.rollbacks();
    for (const std::unique_ptr<ui::Control>& c : controls_) {
        auto* grid = dynamic_cast<ui::DbGrid*>(c.get());
        // A grid holding an unfinished edit is left alone, so what the user typed is not lost to
        // the reload.
        if (!grid || grid->hasPendingEdit()) continue;
        db::Query& q = grid->query();
        if (!q.active()) continue;
        // Row and column widths are saved because reopening starts the result afresh. The row is
        // limited to what is left: index 9 with only 5 rows remaining becomes index 4.
        const int row = q.recNo();
        std::vector<int> widths;
        for (int i = 0; i < q.fieldCount(); ++i) widths.push_back(q.displayWidth(i));
        q.open();
        for (int i = 0; i < q.fieldCount() && i < static_cast<int>(widths.size()); ++i)
            q.setDisplayWidth(i, widths[static_cast<std::size_t>(i)]);
        if (row >= 0 && q.recordCount() > 0) q.setRecNo(std::min(row, q.recordCount() - 1));
    }
}

void EntryForm::clearPanel(ui::Label* mode, std::initializer_list<ui::Label*> labels,
                           std::initializer_list<ui::Edit*> edits) {
    mode->setCaption(QStringLiteral("新規"));
    for (ui::Label* l : labels) l->setCaption(QString());
    for (ui::Edit* e : edits) e->setText(QString());
}

// Returns false without touching the panel when q has no row, so the caller can decide to call
// clearPanel instead. The mode caption is 修正 here and 新規 there.
bool EntryForm::loadPanel(db::Query& q, ui::Label* mode,
                          std::initializer_list<std::pair<ui::Label*, const char*>> labels,
                          std::initializer_list<std::pair<ui::Edit*, const char*>> edits) {
    if (!q.active() || q.recordCount() == 0) return false;
    mode->setCaption(QStringLiteral("修正"));
    loadRow(q, labels);
    loadRow(q, edits);
    return true;
}

void EntryForm::insertNumbered(ui::Label* number, const QString& table, const std::function<void()>& takeNumber,
                               const std::function<void()>& fillSlots) {
    try {
        // The number is taken inside the same transaction as the insert, so both are kept or
        // undone together. The slots are filled after it and before ucSql(2) and uexSql, and stnm
        // is set last because the callbacks may run code that changes it, as reloadGrid does.
        inWriteTransaction([&] {
            takeNumber();
            fillSlots();
            stnm = table;
            ucSql(2);
            uexSql();
        });
    } catch (...) {
        // Nothing was stored under the number, so it must not stay on the panel as if it were
        // taken; the failure then goes on to the caller.
        number->setCaption(QString());
        throw;
    }
}

std::vector<QStringList> EntryForm::readColumns(const QString& sql, const QStringList& params,
                                                const QStringList& columns) {
    // Runs in a statement of its own, so the shared queries of the data module keep their rows and
    // positions.
    db::Statement rows = dm().csq.prepare(sql);
    for (qsizetype n = 0; n < params.size(); ++n) {
        const QString name = QStringLiteral(":p%1").arg(n);
        if (sql.contains(name)) rows.bind(name, db::Value::of(params[n]));
    }
    std::vector<int> at;
    // Positions are looked up once before the loop; each result row then follows the order of
    // columns, not that of the statement.
    for (const QString& c : columns) at.push_back(rows.columnIndex(c));
    std::vector<QStringList> out;
    while (rows.next()) {
        QStringList row;
        for (int col : at) {
            const std::string_view t = rows.text(col);
            // Copied at once, with its explicit length, because the view need not outlive the step
            // to the next row.
            row << QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
        }
        out.push_back(std::move(row));
    }
    return out;
}

// Fills consecutive slots: with first 3 and three texts, slots 3, 4 and 5 are overwritten and the
// others keep their values.
void EntryForm::toSlots(int first, std::initializer_list<QString> texts) {
    for (const QString& t : texts) sa(first++) = t;
}

}  // namespace framework
