// The windowed main form the three programs build on: owns the window and its controls, and offers
// the entry-panel conventions they share (hint line, field colours, Enter/Esc moves, date checks,
// the date proposal, the next record number, grid keys and grid reloads, panel <-> slots).
#pragma once

#include "framework/record_form.h"
#include "framework/user_data.h"
#include "platform/ui/chart_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/shortcut.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace framework {

class EntryForm : public RecordForm {
public:
    // A form named formName with the window caption; its activation runs the start-up.
    EntryForm(ProgramTraits traits, const QString& formName, const QString& caption);
    ~EntryForm() override;

    ui::Form& window() { return form_; }

    // The classic looks: the active tab's caption red, the others black; the current row yellow.
    static void drawTabCaption(bool active, ui::PageControl::TabCanvas& canvas);
    static QColor currentRowColor(bool currentRow);

    // The chart of a tab (F9), its points read now; nothing for a tab without a chart (or one
    // that said why it does not draw). Its title names what is shown (the account, the place,
    // the date); openChart puts the tab's caption before it.
    virtual std::optional<ui::ChartPlan> chartOfPage(int index);
    // Opens the chart of the active tab: a tab without one ignores it, a chart without a point
    // says so; the grids' pending edits are stored first.
    void openChart();
    // Whether the hint line mentions the chart key now.
    bool chartKeyShown() const;
    // Where the chart window saves its pictures: グラフ beside the database file.
    QString chartFolder() const;

protected:
    // Creates a control and keeps it for the life of the form.
    template <typename T, typename... Args>
    T* make(Args&&... args) {
        auto c = std::make_unique<T>(form_, std::forward<Args>(args)...);
        T* raw = c.get();
        controls_.push_back(std::move(c));
        return raw;
    }
    // A caption label at (left, top) in the given pixel size, as wide as its text.
    ui::Label* caption(QWidget* parent, const QString& text, int left, int top, int px = 23);
    // The same, at most width wide: a longer text (a folder's path) shrinks its font to show whole.
    ui::Label* fittedCaption(QWidget* parent, const QString& text, int left, int top, int width, int px = 23);
    // An edit at the given place showing its own name (the design text), in the window colour.
    ui::Edit* makeEdit(QWidget* parent, const QString& name, int left, int top, int width, int height,
                       ui::TextAlign align = ui::TextAlign::Left, ui::InputMode mode = ui::InputMode::Closed);

    // The bottom panel whose caption shows the focused control's hint, and the page control that
    // Esc in a tab's first field returns to.
    void setHintLine(ui::Panel* p) { hintLine_ = p; }
    // The first fields of the tabs with a chart: while one has the focus, the hint line mentions
    // the chart key beside the field's own hint. Call after the fields are wired.
    void markChartFields(std::initializer_list<ui::Edit*> fields);
    void setPageControl(ui::PageControl* p) { pageControl_ = p; }
    // The button 元に戻す(Z) on the bottom bar at the given place (beside 閉じる), whose access key
    // Alt+Z undoes the newest step, and the window's key Alt+Shift+Z that redoes the step undone
    // last; the bar is below the tabs, so both work in every tab.
    ui::Button* addUndoControls(QWidget* bar, int left, int top, int width, int height);
    // Loads again every grid loaded by reloadGrid over one of tables, with its last tail and
    // values, its cursor kept on the same row number; then the program's reloadHeaders.
    void reloadTables(const QStringList& tables) override;
    // Shows again what the program reads from tables besides its grids (balances, totals).
    virtual void reloadHeaders(const QStringList& tables);
    void showHint(const QString& hint);

    // Shared field conventions: yellow and the hint on entering, back and hint cleared on leaving.
    void fieldEnter(ui::Edit* e, const QString& hint);
    void fieldExit(ui::Edit* e, const QString& hint);
    // Enter moves to the next field, Esc to the previous one, or to the tab strip when escToTabs;
    // true (and key set to 0) when the key was one of them.
    bool navigateKey(ui::Edit* e, int& key, bool escToTabs);

    // How one entry field behaves besides its colours and hint: what entering does after them and
    // leaving before them (an exception from onExit refuses the leaving: the field keeps the focus), where Enter and Esc go (nullptr: the next or previous tab stop, or the tab strip
    // for Esc when escToTabs), and its other keys (onKey returns true for a key it handled, which
    // is then consumed).
    struct FieldWiring {
        QString hint = {};
        std::function<void()> onEnter = {};
        std::function<void()> onExit = {};
        ui::Control* enterTo = nullptr;
        ui::Control* escTo = nullptr;
        bool escToTabs = false;
        std::function<bool(int key, int shift)> onKey = {};
    };
    // Installs the enter, exit and key-down events of an entry field.
    void wireField(ui::Edit* e, FieldWiring w);
    // Up and Down in a date field step its date (ucDt); true (and key set to 0) when it was one.
    bool dateKey(ui::Edit* e, int& key, int shift);

    // A field that holds a whole number when it holds anything: raises sys::ConversionError naming
    // the field's caption and its text otherwise (an exit handler's refusal keeps the focus).
    static void checkWholeNumber(const ui::Edit* e);
    // A date field about to be registered: false (after the message) when it is not a date;
    // a valid date is written back in its one form. An empty field passes.
    bool checkDateField(ui::Edit* e);
    // The date field of a panel whose table is kept by date, about to be registered: an empty one
    // is refused with "日付を入力してください" and the focus in it; otherwise as checkDateField.
    bool checkRegistrationDate(ui::Edit* e);
    // The date of the query's current row plus one day, or the empty text when the query has no
    // row, the row's date is not a date, or the next day would be past 9999/12/31.
    QString nextDate(db::Query& q);
    // The highest record number that maxSql returns, plus one (an empty table gives 1).
    QString nextRecordNumber(const QString& maxSql);

    // One grid key: consumed, then its action runs.
    using GridKey = std::pair<int, std::function<void()>>;
    // A grid's hint shown while it has the focus, and its keys.
    void wireGrid(ui::DbGrid* grid, const QString& hint, std::vector<GridKey> keys);
    // Binds panel fields to the columns of table their texts are stored in: each field takes no
    // more characters than the catalog's length of its text column, so that what it shows is what
    // is stored. Applied whenever a grid over the table is reloaded (the catalog is read then).
    void bindFields(const QString& table, std::initializer_list<std::pair<ui::Edit*, const char*>> fields);
    // Reloads a grid's query from the builder's SELECT over table (with the tail in swh), binds
    // p0 to ":p0" when the tail has it, moves to the last row and sizes the columns from the
    // catalog's display widths, number columns right-aligned. An edit a grid over q still holds is stored first, and the grids
    // over q store their edits through the catalog's conversion of each column (ucNul's).
    void reloadGrid(db::Query& q, const QString& table, const QString& p0 = QString());
    // The same, binding params[n] to ":pn" for each parameter the tail has.
    void reloadGrid(db::Query& q, const QString& table, const QStringList& params);
    // Right-aligns the cells of every non-text column of columns in the grids over q, except
    // those shown as money already.
    void alignNumberColumns(db::Query& q, const std::vector<ColumnDef>& columns);

    // Takes the next record number (takeNumber, into number) and inserts the panel as a new row of
    // table (fillSlots puts it into the slots) in one write transaction, so that a second window
    // on the same file waits instead of taking the same number. A refused row clears number and
    // leaves the panel as typed; the failure is raised.
    void insertNumbered(ui::Label* number, const QString& table, const std::function<void()>& takeNumber,
                        const std::function<void()>& fillSlots);

    // Every row of the statement sql (params[n] bound to ":pn" where it has it) read in one pass:
    // the texts of the named columns in the given order (NULL as the empty text). For work over
    // all the rows of a result inside the transaction of its updates; raises DatabaseError.
    std::vector<QStringList> readColumns(const QString& sql, const QStringList& params, const QStringList& columns);

    // Copies texts into the value slots first, first+1, ...
    void toSlots(int first, std::initializer_list<QString> texts);
    // Fills edits (or labels) from the columns of the query's current row.
    template <typename C>
    static void loadRow(db::Query& q, std::initializer_list<std::pair<C*, const char*>> map) {
        for (const auto& [c, column] : map) setText(c, q.asString(QString::fromUtf8(column)));
    }
    // Clears an entry panel for a new record: its mode label reads "新規", labels and edits empty.
    static void clearPanel(ui::Label* mode, std::initializer_list<ui::Label*> labels,
                           std::initializer_list<ui::Edit*> edits);
    // Loads the query's current row into a panel for correction: its mode label reads "修正" and the
    // labels and edits take their columns. False (the panel untouched) when the query has no row.
    static bool loadPanel(db::Query& q, ui::Label* mode, std::initializer_list<std::pair<ui::Label*, const char*>> labels,
                          std::initializer_list<std::pair<ui::Edit*, const char*>> edits);

    ui::Form form_;
    std::vector<std::unique_ptr<ui::Control>> controls_;

private:
    // After a failed action that undid writes, every grid shows again what its table holds: its
    // query reopened as it stood (statement, bound values, column widths), on the same row. A
    // grid that still holds an edit not stored is left to it.
    void reloadGridsAfterUndo();
    unsigned seenRollbacks_ = 0;  // the connection's undo count the grids were last brought to
    int failureHook_ = 0;

    static void setText(ui::Edit* e, const QString& t) { e->setText(t); }
    static void setText(ui::Label* l, const QString& t) { l->setCaption(t); }

    // A panel field and the column it is stored in.
    struct BoundField {
        QString table;
        QString column;
        ui::Edit* edit;
    };
    std::vector<BoundField> boundFields_;
    ui::Panel* hintLine_ = nullptr;
    ui::Label* chartKeyL_ = nullptr;  // the chart key's mention on the hint line
    bool chartKeyOn_ = false;
    ui::PageControl* pageControl_ = nullptr;
    std::vector<std::unique_ptr<ui::Shortcut>> shortcuts_;
    // How each grid query was last loaded by reloadGrid: its table, tail and values, so that an
    // undo can load it again as the user last saw it.
    struct GridLoad {
        QString table;
        QString tail;
        QStringList params;
    };
    std::map<db::Query*, GridLoad> gridLoads_;
};

// The main block of a program: reads its command line (--help and --version answer on the
// terminal, a wrong one ends with status 2, all before any window), enters the folder it works in
// (the user's data folder when the desktop launcher started it), creates the main form, then the
// data module (which outlives the form, whose grids show its queries), shows the window and runs
// the message loop. summary says in one line what the program does, for the usage.
template <typename MainForm, typename DataModule>
int runProgram(int argc, char** argv, const QString& summary) {
    const CommandLine line = readCommandLine(argc, argv, summary);
    if (!line.start) return line.exitStatus;
    return ui::runApplication(argc, argv, [&line] {
        if (!enterStartFolder(line.options)) return 1;
        std::optional<DataModule> dm;
        MainForm form;
        dm.emplace();
        form.attach(*dm);
        form.window().show();
        return ui::runMessageLoop();
    });
}

}  // namespace framework
