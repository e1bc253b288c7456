// Mirta's main form: the daily and monthly records of investment accounts (運用記録), the forecast
// (運用予測), the account list (口座) and the CSV tab, over the shared record framework.
#pragma once

#include "framework/entry_form.h"
#include "mirta/data.h"
#include "platform/ui/controls.h"

#include <QString>
#include <cstdint>
#include <utility>

namespace mirta {

class TMirtaF : public framework::EntryForm {
public:
    TMirtaF();
    ~TMirtaF() override;

    // Attaches the data module (created after the form) and binds the grids to its queries.
    void attach(Tdm& d);
    Tdm& tdm() const { return *tdm_; }

    // ---- record operations of the four tables
    // AUYDD: 1 open with swh (last row), 2 insert the daily panel, 3 update the daily panel's row,
    // 4 next record number into k11cntL, 5 daily panel to slots 11 to 20.
    void uq1D(int id);
    // AUYMM: 1 open with swh (last row), 2 insert the monthly panel, 3 update its row,
    // 4 next record number into k31cntL, 5 monthly panel to slots 11 to 19.
    void uq2M(int id);
    // AUYYS: 1 open with swh (first row), 2 calculation, 3 top-up, 4 next record number into y05cntL.
    void uq3Y(int id);
    // AUYKZL: 1 open in KID order (first row), 2 insert the account panel, 3 update its row,
    // 4 next account id into z11kidL, 5 account panel to slots 11 to 23.
    void uq4Z(int id);
    // Daily panel: 1 clear to "新規", 2 load the daily grid's current row for correction.
    void ud2PD(int id);
    // Monthly panel: 1 clear to "新規", 2 load the monthly grid's current row for correction.
    void ud3PM(int id);
    // Account panel: 1 reopen the account grid and clear to "新規", 2 load its current row.
    void ud4Z(int id);

    // ---- the record tab
    // Header: 1 refresh (account sync, both grids, previous month, panels, balance lookup),
    // 2 account sync from q4Z's current row, 3 balance lookup and copy into the forecast header.
    void ud1P(int id);
    // Daily: 1 preview of the panel, 2 recalculation of the stored rows of the recorded month.
    void uc1Dt(int id);
    // Monthly preview of the panel.
    void uc2M();
    // Steps the record tab's account (Up the previous, Down the next, wrapping) and refreshes.
    void stepAccount(int key);
    // An account id typed into k01idE, taken when the field is left: the header shows that
    // account as a step to it would. An id that names no account is refused with a message
    // (raises sys::Reported; the field keeps its text and the focus).
    void takeTypedAccount();
    // The registrations of the daily, monthly and account panels (their register buttons).
    void registerDaily();
    void registerMonthly();
    void registerAccount();

    // The charts of 運用記録 (0) and 運用予測 (1).
    std::optional<ui::ChartPlan> chartOfPage(int index) override;

    // ---- the CSV tab: 1/2 AUYDD, 3/4 AUYMM, 5/6 AUYYS, 7/8 AUYKZL (odd write, even read).
    void uq5C(int id);

    // Drawing: the active tab's caption red, the others black; the current grid row yellow.
    void pcDrawTab(int index, const QRect& rect, bool active, ui::PageControl::TabCanvas& canvas);
    QColor dg1DDrawColumnCell(int row, int col, bool currentRow);
    QColor dg2MDrawColumnCell(int row, int col, bool currentRow);
    QColor dg3YDrawColumnCell(int row, int col, bool currentRow);
    QColor dg4ZDrawColumnCell(int row, int col, bool currentRow);

    // The controls, named as on the screen.
    ui::Panel* p1;
    ui::Button* k0BB;
    ui::PageControl* pc;
    QWidget *u1ts, *u2ts, *u3ts, *u4ts;
    ui::DbGrid *dg1D = nullptr, *dg2M = nullptr, *dg3Y = nullptr, *dg4Z = nullptr;
    // record tab
    ui::Panel *k1P, *k2P, *k3P;
    ui::Edit *k01idE, *k03ymE;
    ui::Label *k02knmL, *k04zgL;
    ui::Label *k10ModL, *k11cntL, *k12kidL, *k17zgL, *k18usgL, *k19urL;
    ui::Edit *k13dtE, *k14ugE, *k15ngE, *k16hgE, *k20tyoE;
    ui::Button* k21rgB;
    ui::Label *k30ModL, *k31cntL, *k32kidL, *k37zgL, *k38urL;
    ui::Edit *k33ymE, *k34ugE, *k35ngE, *k36hgE, *k39tyoE;
    ui::Button* k40rgB;
    // forecast tab
    ui::Panel *y1P, *y2P;
    ui::Edit *y01idE, *y03ymE;
    ui::Label *y02knmL, *y04zgL, *y05cntL;
    ui::Button* y05ycB;
    // account tab
    ui::Panel *z1P, *z2P;
    ui::Label *z10ModL, *z11kidL;
    ui::Edit *z12znmE, *z13bnmE, *z14lvE, *z15vnmE, *z16mtnE, *z17midE, *z18psE, *z19nbkE, *z20stE, *z21syE,
        *z22idE, *z23tyE;
    ui::Button* z24rgB;
    // CSV tab
    ui::Panel *c1P, *c2P;
    ui::Button *c3wtB, *c3rdB, *c4wtB, *c4rdB, *c5wtB, *c5rdB, *c6wtB, *c6rdB;

protected:
    QString startupMarkerText() const override;
    QString startupMarkerDesign() const override;
    void startupSteps() override;
    // The header balances, read from the monthly records, after an undo touched them.
    void reloadHeaders(const QStringList& tables) override;

private:
    static framework::ProgramTraits programTraits(TMirtaF* self);
    void buildWindow();
    void buildRecordTab();
    void buildForecastTab();
    void buildAccountTab();
    void buildCsvTab();
    void wireRecordTab();
    void wireForecastTab();
    void wireAccountTab();

    // The record tab's account (k01idE, 1 when empty) as a whole number; raises a conversion error.
    std::int32_t account() const;
    // The forecast's account (y01idE) as a whole number; raises a conversion error.
    std::int32_t forecastAccount() const;
    // " where KID = n order by CNT ": all rows of account n.
    static QString accountFilter(std::int32_t kid);
    // A month field about to be registered: false (after the message, the focus in it) when it is
    // empty ("日付を入力してください") or not a month; a valid month is written back as YYYY/MM.
    bool checkMonthField(ui::Edit* e);
    // Modes 2 and 3 of a table family: insert the panel under a new key (mode 4 of the family
    // first) or update the row whose key the label shows; the panel reaches the slots by mode 5.
    void storePanel(int id, void (TMirtaF::*family)(int), const QString& table, const QString& keyColumn,
                    const ui::Label* key);
    // An amount field as a whole number, 0 when empty; raises a conversion error naming the field
    // (its caption) and the text.
    static std::int32_t amountOf(const ui::Edit* e, const QString& title);
    // A computed label as a whole number, 0 when empty.
    static std::int32_t labelValue(const ui::Label* l);
    // part * 100 div base (truncating toward zero), or 0 when base is 0; raises on overflow.
    static std::int32_t ratio(std::int32_t part, std::int32_t base);
    // Up or Down in the forecast's account or month field: the forecast header alone moves (the
    // account, its name, the month and its month-end balance) and the grid shows the account's rows.
    void stepForecast(ui::Edit* e, int key);
    // The number of the account's forecast rows after the month bound to the forecast filter.
    int forecastRows(std::int32_t kid);

    // Where the daily preview starts, from the stored rows (balance and month-to-date gain): for
    // a record dated in the recorded month, b0 carried over the month's records before it, as the
    // registration's recalculation does; for any other, the account's record before it.
    std::pair<std::int32_t, std::int32_t> previewStart(std::int32_t b0);
    // The record tab's balance lookup: the monthly grid reopened on the account, standing on the
    // row of the header month when there is one, whose balance k04zgL shows (else empty).
    void recordBalance();
    // The record tab's header (account, name, month, balance) into the forecast header.
    void copyHeaderToForecast();
    // The forecast header's month-end balance (y04zgL) looked up for its own account and month.
    void forecastBalance();
    // Whether k01idE holds an id the header has not taken up yet (typed and not yet left).
    bool accountPending() const { return k01idE->text() != shownAccount_; }
    // Refuses a registration while k01idE holds an id not taken up yet (after the message).
    bool accountTaken();

    // The account list changed: the record and forecast headers name their accounts as the list
    // now has them.
    void followAccountList();

    Tdm* tdm_ = nullptr;
    int listChanges_ = 0;    // q4Z's change listener, removed with the form
    QString shownAccount_;   // the account id the header refresh last showed
    QString forecastMonth_;  // the month bound to the forecast filter
};

}  // namespace mirta
