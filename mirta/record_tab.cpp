// The 運用記録 tab's events: the header fields, the daily and monthly panels and their grids.
#include "mirta/mirta_form.h"

#include "platform/ui/keys.h"

namespace mirta {

namespace {

const QString kMonthHint = QStringLiteral(" ↑↓キーで年月が変わります ");
const QString kNoteHint = QStringLiteral("F10ｷｰで表中に入り、F10ｷｰで摘要欄をｺﾋﾟｰします");

bool isStep(int key) { return key == ui::vk::Up || key == ui::vk::Down; }

}  // namespace

// Wires the two grids, the header and both entry panels to their handlers. The handlers call tdm()
// when an event fires and not while wiring, because tdm_ stays null until attach.
void TMirtaF::wireRecordTab() {
    // Daily and monthly records name like values differently: the gain is UG here and UMG in the
    // monthly grid, the rate UYR here and UR there. The format lists below and the panel loads
    // depend on these names.
    dg1D->setColumns({{"DT", "日付"}, {"UG", "運用益"}, {"NG", "入金額"}, {"HG", "出金額"}, {"ZG", "残高"},
                      {"USG", "運用計"}, {"UYR", "運用率"}, {"TYO", "摘要"}, {"CNT", ""}, {"KID", ""}});
    dg2M->setColumns({{"MM", "年月"}, {"UMG", "運用益"}, {"NG", "入金額"}, {"HG", "出金額"}, {"ZG", "残高"},
                      {"UR", "運用率"}, {"TYO", "摘要"}, {"CNT", ""}, {"KID", ""}});
    for (const char* f : {"UG", "NG", "HG", "ZG", "USG"}) dg1D->setColumnFormat(QString::fromUtf8(f), ui::CellFormat::Money);
    // UR is left out because uc2M stores a whole percentage there: a gain of 50 on a balance of
    // 2000 gives 2.
    for (const char* f : {"UMG", "NG", "HG", "ZG"}) dg2M->setColumnFormat(QString::fromUtf8(f), ui::CellFormat::Money);
    // The daily grid's cells edit with the input method off, its memo with it available; the
    // monthly grid leaves the input method as the user has it.
    dg1D->setInputMode(ui::InputMode::Closed);
    dg1D->setColumnInputMode(QStringLiteral("TYO"), ui::InputMode::HalfKatakana);
    // CNT is the key a correction uses to find its row and the order the account's rows are listed
    // in; KID decides which account's list holds the row. Neither may be edited in a cell.
    for (ui::DbGrid* g : {dg1D, dg2M}) {
        g->setColumnReadOnly(QStringLiteral("CNT"), true);
        g->setColumnReadOnly(QStringLiteral("KID"), true);
    }
    dg1D->onDrawCell = [this](int row, int col, bool current) { return dg1DDrawColumnCell(row, col, current); };
    dg2M->onDrawCell = [this](int row, int col, bool current) { return dg2MDrawColumnCell(row, col, current); };

    wireGrid(dg1D, QStringLiteral("F3ｷｰで修正 F5ｷｰで新規入力 F10ｷｰで摘要欄ｺﾋﾟｰします"),
             {{ui::vk::Escape, [this] { k13dtE->setFocus(); }},
              {ui::vk::F3,
               [this] {
                   ud2PD(2);
                   k13dtE->setFocus();
               }},
              {ui::vk::F5,
               [this] {
                   // The clear must come before the focus: entering an empty k13dtE fills in the
                   // date of the grid's current row, and a later clear would wipe it.
                   ud2PD(1);
                   k13dtE->setFocus();
               }},
              {ui::vk::F10, [this] {
                   // Replaces whatever the memo field holds, and an empty grid gives an empty
                   // text. In that case entering the field puts 運用益 there if a gain has been
                   // typed.
                   k20tyoE->setText(tdm().q1D.recordCount() > 0 ? tdm().q1D.asString(QStringLiteral("TYO"))
                                                                 : QString());
                   k20tyoE->setFocus();
               }}});
    wireGrid(dg2M, QStringLiteral("F3ｷｰで修正 F5ｷｰで新規入力 F10ｷｰで摘要欄ｺﾋﾟｰ します"),
             {{ui::vk::Escape, [this] { k33ymE->setFocus(); }},
              {ui::vk::F3,
               [this] {
                   // Loading sets the mode to 修正, so registering updates this row by its CNT, and
                   // uc2M starts from the balance of the row before it instead of the header
                   // balance.
                   ud3PM(2);
                   k33ymE->setFocus();
               }},
              {ui::vk::F5,
               [this] {
                   ud3PM(1);
                   k33ymE->setFocus();
               }},
              {ui::vk::F10, [this] {
                   k39tyoE->setText(tdm().q2M.recordCount() > 0 ? tdm().q2M.asString(QStringLiteral("TYO"))
                                                                : QString());
                   k39tyoE->setFocus();
               }}});

    // ---- header
    wireField(k01idE, {.hint = QStringLiteral(" ↑↓キーでIDが変わります "),
                       .onExit = [this] { takeTypedAccount(); },
                       .escToTabs = true,
                       .onKey = [this](int key, int) {
                           if (!isStep(key)) return false;
                           // A step refreshes the header at once, whereas a typed id waits until
                           // the field is left; registerMonthly refuses to store while such an id
                           // is pending.
                           stepAccount(key);
                           return true;
                       }});
    wireField(k03ymE, {.hint = kMonthHint, .enterTo = k13dtE, .onKey = [this](int key, int) {
                           if (!isStep(key)) return false;
                           QString m = k03ymE->text();
                           ucDtMM(m, key);
                           k03ymE->setText(m);
                           // Runs after the new month is in the field, since the balance lookup
                           // reads the header month from there; it also carries the header over to
                           // the forecast.
                           ud1P(3);
                           return true;
                       }});

    // ---- daily panel
    wireField(k13dtE, {.hint = QStringLiteral(" ↑↓キーで日付が変わります "),
                       .onEnter =
                           [this] {
                               db::Query& q = tdm().q1D;
                               // Only an empty field is filled, so a date loaded for correction or
                               // already typed survives re-entry.
                               if (k13dtE->text().isEmpty() && q.active() && q.recordCount() > 0)
                                   k13dtE->setText(q.asString(QStringLiteral("DT")));
                           },
                       .escTo = k03ymE,
                       .onKey = [this](int key, int shift) {
                           if (!isStep(key)) return false;
                           QString d = k13dtE->text();
                           ucDt(d, key, shift);
                           k13dtE->setText(d);
                           return true;
                       }});
    for (ui::Edit* e : {k14ugE, k15ngE, k16hgE}) wireField(e, {.onExit = [this] { uc1Dt(1); }});
    wireField(k20tyoE, {.hint = kNoteHint,
                        .onEnter =
                            [this] {
                                // A record with only a deposit or withdrawal gets no default memo.
                                if (k20tyoE->text().isEmpty() && !k14ugE->text().isEmpty())
                                    k20tyoE->setText(QStringLiteral("運用益"));
                            },
                        .onKey = [this](int key, int) {
                            if (key != ui::vk::F10) return false;
                            dg1D->setFocus();
                            dg1D->selectColumn(QStringLiteral("TYO"));
                            return true;
                        }});
    bindFields(QStringLiteral("AUYDD"), {{k13dtE, "DT"}, {k20tyoE, "TYO"}});
    k21rgB->onClick = [this] { registerDaily(); };

    // ---- monthly panel
    wireField(k33ymE, {.hint = kMonthHint,
                       .onEnter =
                           [this] {
                               db::Query& q = tdm().q2M;
                               if (k33ymE->text().isEmpty() && q.active() && q.recordCount() > 0)
                                   k33ymE->setText(q.asString(QStringLiteral("MM")));
                           },
                       .escTo = dg2M,
                       .onKey = [this](int key, int) {
                           if (!isStep(key)) return false;
                           QString m = k33ymE->text();
                           ucDtMM(m, key);
                           k33ymE->setText(m);
                           return true;
                       }});
    // For a new record with header balance 1000, gain 50, deposit 200 and withdrawal 100, leaving
    // a field shows balance 1150 and rate 5.
    for (ui::Edit* e : {k34ugE, k35ngE, k36hgE}) wireField(e, {.onExit = [this] { uc2M(); }});
    wireField(k39tyoE, {.hint = kNoteHint, .onKey = [this](int key, int) {
                            if (key != ui::vk::F10) return false;
                            dg2M->setFocus();
                            dg2M->selectColumn(QStringLiteral("TYO"));
                            return true;
                        }});
    bindFields(QStringLiteral("AUYMM"), {{k33ymE, "MM"}, {k39tyoE, "TYO"}});
    // After storing, the monthly grid stands on its last row and the cleared panel takes the
    // focus, so k33ymE offers that row's month for the next entry.
    k40rgB->onClick = [this] { registerMonthly(); };
}

}  // namespace mirta
