// Bolk's main form: the cash book (現金出納), the account entries (口座明細), the balance summary
// (残高集計), the account list (口座編集) and the CSV tab, over the shared record framework.
#pragma once

#include "bolk/data.h"
#include "framework/entry_form.h"
#include "platform/ui/controls.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace bolk {

class TBolkF : public framework::EntryForm {
public:
    TBolkF();
    ~TBolkF() override;

    // Attaches the data module (created after the form) and binds the grids to its queries.
    void attach(Tdm& d);
    Tdm& tdm() const { return *tdm_; }

    // ---- the account entries tab
    // Proposes the balance of the entry in the panel from the entry before it.
    void uc1Zg();
    // 1 show the account at qkl's current row and reload its entries, 2 reset the panel,
    // 3 load the grid's current row for correction.
    void ud1(int id);
    // AKZDTY: 1 reload, 2 insert, 3 update, 4 next number, 5 panel to slots, 6 execute sqw,
    // 7 recalculate the account's balances.
    void uq1(int id);

    // ---- the cash book tab
    // Proposes the balance of the cash entry in the panel from the entry before it.
    void uc5Zg();
    // 1 reload the whole cash book and reset the panel, 2 load the grid's current row.
    void ud5(int id);
    // AKZGIO: 1 reload, 2 insert, 3 update, 4 next number, 5 panel to slots, 6 execute sqw,
    // 7 recalculate the cash balances.
    void uq4(int id);

    // ---- the balance summary tab
    // Empties the summary date.
    void ud2();
    // 1 run the summary, 2 execute sqw, 3 fill the slots for one row of kind sa(1)
    // (1 account, 2 subtotal, 3 total).
    void uq2(int id);

    // ---- the account list
    // Reopens qkl on AKZLST with the tail in swh; the current row is the first.
    void uq3();
    // The list in KID order, its first account shown, the entry panel reset.
    void ud3();

    // The charts of 現金出納 (0), 口座明細 (1) and 残高集計 (2).
    std::optional<ui::ChartPlan> chartOfPage(int index) override;

    // ---- the CSV tab: odd modes write, even modes read (1/2 AKZDTY, 3/4 AKZLST, 5/6 LKSZ,
    // 7/8 AKZGIO).
    void uq5CSV(int id);

    // Drawing: the active tab's caption red, the others black; the current grid row yellow.
    void pcDrawTab(int index, const QRect& rect, bool active, ui::PageControl::TabCanvas& canvas);
    QColor dg1DrawColumnCell(int row, int col, bool currentRow);
    QColor dg2DrawColumnCell(int row, int col, bool currentRow);
    QColor dg3DrawColumnCell(int row, int col, bool currentRow);
    QColor dg4DrawColumnCell(int row, int col, bool currentRow);

    // The controls, named as on the screen.
    ui::StatusBar* StatusBar1;
    ui::Panel* a0P;
    ui::Button* BitBtn1;
    ui::PageControl* pc;
    QWidget *ts5, *ts1, *ts2, *ts3, *ts4;
    ui::DbGrid *dg1, *dg2, *dg3, *dg4;
    // 現金出納
    ui::Panel *a51P, *a52P;
    ui::Button* d01czgB;
    ui::Label *d10modL, *d11cntL;
    ui::Label* d18fltL;  // says that the cash book is filtered by a memo search
    ui::Edit *d12dtE, *d13sgE, *d14ngE, *d15zgE, *d16tyE;
    ui::Button* d17rgB;
    // 口座明細
    ui::Panel *a11P, *a12P;
    ui::Edit* a01idE;
    ui::Label *a02nmL, *a03knL;
    ui::Button* a04rcB;
    ui::Label *a11modL, *a12cntL;
    ui::Label* a20fltL;  // says that the entries are filtered by a memo search
    ui::Edit *a13dtE, *a14kbE, *a15hgE, *a16ugE, *a17zgE, *a18tyoE;
    ui::Button* a19rgB;
    // 残高集計
    ui::Panel *a21P, *a22P;
    ui::Edit* b01dtE;
    ui::Button* b02skB;
    // 口座編集
    ui::Panel *a31P, *a32P;
    // CSV
    ui::Panel *a41P, *a42P;
    ui::Button *c1mwtB, *c2mrdB, *c3lwtB, *c4lrdB, *c5zwtB, *c6zrdB, *c7wtB, *c8rdB;

protected:
    QString startupMarkerText() const override;
    QString startupMarkerDesign() const override;
    void startupSteps() override;
    // The account list and the balance summary, which no reloadGrid loads, after an undo.
    void reloadHeaders(const QStringList& tables) override;

private:
    static framework::ProgramTraits programTraits(TBolkF* self);
    void buildWindow();
    void buildCashTab();
    void buildEntriesTab();
    void buildSummaryTab();
    void buildListTab();
    void buildCsvTab();
    // A panel aligned to the top or bottom of a page.
    ui::Panel* pagePanel(QWidget* page, const char* name, int height, ui::Align align);
    // One edit of an entry panel: its caption above it, its place and how it reads.
    struct PanelField {
        ui::Edit** edit;
        const char* name;
        const char* title;
        int left, width;
        ui::TextAlign align;
        ui::InputMode mode;
    };
    // An entry panel: the red mode label, the number label, the red note of a memo search, the
    // captions and the edits in a row.
    void buildEntryPanel(QWidget* p, ui::Label*& mode, const char* modeName, int modePx, ui::Label*& cnt,
                         const char* cntName, ui::Label*& filter, const char* filterName,
                         const std::vector<PanelField>& fields);
    void wireCashTab();
    void wireEntriesTab();
    void wireSummaryTab();
    void wireListTab();

    // The tail of an account's entries, and with the memo filter; :p0 the id, :p1 the pattern.
    void accountFilter();
    // Reloads the entry grid with the account filter for the id in a01idE.
    void reloadAccount();
    // The balance the panel's entry starts from, read from table (for account kid; none for the
    // cash book): a new entry's from the entry with the highest number, a correction's
    // from the entry numbered before cnt; 0 when there is none.
    std::int32_t previousBalance(const QString& table, const std::optional<QString>& kid, const QString& mode,
                                 const QString& cnt);
    // Recalculates the running balances of the table's rows that the where clause selects (its
    // :p0 bound to p0) in entry order, from the paid and received columns, in one transaction;
    // the grids are left for the caller to reload.
    void recalculate(const QString& table, const char* paid, const char* received, const QString& where,
                     const QString& p0);
    // Where the balance field of an entry panel stands: Due, the proposal runs again at
    // registration (an empty panel, a balance proposed); Typed, the user typed it since the last
    // proposal; Loaded, it holds the stored balance of the entry loaded for correction and no
    // amount has been typed since.
    enum class Balance { Due, Typed, Loaded };
    // Follows what the user types into an entry panel's balance and amount fields.
    void trackBalance(Balance& state, ui::Edit* balance, std::initializer_list<ui::Edit*> amounts);
    // The register button of an entry panel: refuses a panel without amounts or with a date that
    // is none, proposes the balance again from the amounts as they stand unless the balance is
    // kept (typed or loaded), then uq(2) inserts or uq(3) updates as the mode label says; the
    // date field takes the focus and the date of q's current row.
    void registerPanel(ui::Label* mode, ui::Edit* date, ui::Edit* paid, ui::Edit* received, const QString& noAmount,
                       db::Query& q, Balance balance, const std::function<void()>& propose,
                       const std::function<void(int)>& uq);
    // F1 in a memo field: a memo filters the grid (tail with params before, then the pattern)
    // through reload; the grid then takes the focus on its memo column.
    void memoSearch(ui::Edit* memo, ui::DbGrid* grid, const QString& tail, QStringList& params,
                    const QStringList& before, const std::function<void()>& reload);
    // F5 in an entry grid: the panel becomes a new entry (mode label 新規, number label empty)
    // keeping what is typed in its fields, a loaded balance proposed again; the date takes the focus.
    void keepAsNewEntry(ui::Label* mode, ui::Label* cnt, Balance& balance, ui::Edit* date);
    // Tells in note that a grid shows only the rows whose memo holds the text of pattern (the
    // search's "%text%"), and how to show them all; an empty note for an empty pattern.
    static void showMemoFilter(ui::Label* note, const QString& pattern);
    // Shows the account at qkl's current row in the id field and the two labels.
    void showAccount();
    // Empties the cash panel and sets it to 新規.
    void resetCashPanel();
    // An empty date field takes the date of the query's current row.
    void fillDate(ui::Edit* e, db::Query& q);
    // Reopens the account list in its order (the tail it was last opened with) and stands on the
    // account with id kid, or else on row (within the list).
    void reopenList(const QString& kid, int row);
    // Opens a new row below the accounts of dg3 showing the next KID; nothing is stored yet.
    void openNewRow();
    // Whether dg3 stands on its new row.
    bool onNewRow() const;
    // A cell of the new row is being stored: the row becomes an account with its KID first.
    void storeNewRow();
    // Ends the new row: the list shows the accounts alone again (an untouched new row is gone),
    // the cursor on the account the user is on. Nothing while dg3 holds an edit not stored.
    void endNewRow();
    // Installs the conversion of dg3's cell edits for the columns of AKZLST.
    void convertListEdits();
    // Sizes a grid's columns from the catalog: a text by its length, a number by its display
    // width (a whole 32-bit number when it has none); number columns are right-aligned.
    void sizeFromColumns(db::Query& q);
    // The question before deleting the account on row of the list: "レコードを削除しますか?", then the
    // account's number, name and account number under their captions.
    QString deleteQuestion(const db::Query& q, int row) const;
    // Opens the summary grid on LKSZ in the order its rows were written.
    void openSummary();
    // The id typed into a01idE: when it is not the account the entry grid shows, the account
    // with that id is shown as stepping to it would; an id that names no account is refused.
    void showTypedAccount();
    // The account list changed: the header names the account shown as the list now has it, or,
    // when that account is gone, shows the list's current account.
    void followAccountList();
    // Moves the account list one row up or down from the account shown, wrapping at either end.
    void stepAccount(int key);

    Tdm* tdm_ = nullptr;
    // The new row of dg3: the KID it shows, and whether a typed cell has made it an account.
    struct NewRow {
        QString kid;
        bool stored = false;
    };
    std::optional<NewRow> newRow_;
    QString listTail_;          // the tail the account list was last opened with
    int listListener_ = 0;      // qkl's cursor listener, removed with the form
    int listChanges_ = 0;       // qkl's change listener, removed with the form
    Balance cashBalance_ = Balance::Due;
    Balance entryBalance_ = Balance::Due;
    // Counts the resets of the cash panel: an amount field entered before the last reset (left
    // after a registration, a recalculation or Esc emptied the panel) proposes nothing.
    unsigned cashResets_ = 0;
    unsigned cashAmountEntered_ = 0;
    QStringList entryParams_;  // the values bound to the entry grid's tail
    QStringList cashParams_;   // the values bound to the cash grid's tail
};

}  // namespace bolk
