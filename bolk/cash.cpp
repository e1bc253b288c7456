// The 現金出納 tab: the cash book with the proposed balance, registration, correction, the memo
// search and the recalculation of the whole book's running balance.
#include "bolk/bolk_form.h"

#include "platform/sys/checked.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"

namespace bolk {

namespace {

const QString kNew = QStringLiteral("新規");
const QString kOrder = QStringLiteral(" order by CNT ");

}  // namespace

void TBolkF::uc5Zg() {
    const std::int32_t p = previousBalance(QStringLiteral("AKZGIO"), std::nullopt, d10modL->caption(), d11cntL->caption());
    auto amount = [](ui::Edit* e) { return e->text().isEmpty() ? 0 : sys::toInt(e->text(), e->title()); };
    d15zgE->setText(QString::number(sys::add(sys::sub(p, amount(d13sgE)), amount(d14ngE))));
    cashBalance_ = Balance::Due;
}

void TBolkF::resetCashPanel() {
    d10modL->setCaption(kNew);
    d11cntL->setCaption(QString());
    for (ui::Edit* e : {d12dtE, d13sgE, d14ngE, d15zgE, d16tyE}) e->setText(QString());
    cashBalance_ = Balance::Due;
    ++cashResets_;
}

void TBolkF::ud5(int id) {
    switch (id) {
    case 1:  // the whole cash book, the panel reset
        swh = kOrder;
        cashParams_.clear();
        uq4(1);
        resetCashPanel();
        return;
    case 2:  // load the grid's current row for correction
        if (loadPanel(tdm().qgg, d10modL, {{d11cntL, "CNT"}},
                      {{d12dtE, "DT"}, {d13sgE, "SG"}, {d14ngE, "NG"}, {d15zgE, "ZG"}, {d16tyE, "TYO"}})) {
            cashBalance_ = Balance::Loaded;
            d12dtE->setFocus();
        }
        return;
    default:
        return;
    }
}

void TBolkF::uq4(int id) {
    stnm = QStringLiteral("AKZGIO");
    switch (id) {
    case 1:  // reload the cash book with the tail in swh; the note tells a memo search
        reloadGrid(tdm().qgg, stnm, cashParams_);
        showMemoFilter(d18fltL, cashParams_.value(0));
        return;
    case 2:  // insert the panel as a new entry; a refused one keeps the panel
        insertNumbered(d11cntL, QStringLiteral("AKZGIO"), [this] { uq4(4); }, [this] { uq4(5); });
        ud5(1);
        return;
    case 3:  // update the entry under correction
        uq4(5);
        swh = QStringLiteral(" where CNT = ") + QString::number(sys::toInt(d11cntL->caption()));
        ucSql(3);
        storeCorrection(d11cntL->caption());
        ud5(1);
        return;
    case 4:  // the next entry number
        d11cntL->setCaption(nextRecordNumber(QStringLiteral("select Max(CNT) as CNT from AKZGIO")));
        return;
    case 5:  // the panel into slots 11 to 16
        toSlots(11, {d11cntL->caption(), d12dtE->text(), d13sgE->text(), d14ngE->text(), d15zgE->text(),
                     d16tyE->text()});
        return;
    case 6:  // execute sqw
        uexSql();
        return;
    case 7:  // recalculate every cash balance, all or nothing
        if (!ui::dialogs().question(QStringLiteral("現金残高を再計算しますか?"))) return;
        describeStep(QStringLiteral("現金出納の残高再計算"));
        recalculate(stnm, "SG", "NG", QString(), QString());
        ud5(1);
        ui::dialogs().message(QStringLiteral("残高再計算を終了しました"));
        d12dtE->setFocus();
        fillDate(d12dtE, tdm().qgg);
        return;
    default:
        return;
    }
}

void TBolkF::wireCashTab() {
    dg4->setColumns({{"DT", "日付"}, {"SG", "出金額"}, {"NG", "入金額"}, {"ZG", "残高"}, {"TYO", "摘要"}, {"CNT", ""}});
    for (const char* f : {"SG", "NG", "ZG"}) dg4->setColumnFormat(QString::fromUtf8(f), ui::CellFormat::Money);
    dg4->setColumnReadOnly(QStringLiteral("CNT"), true);
    wireGrid(dg4, QStringLiteral("F1ｷｰ:摘要欄ｺﾋﾟｰ F3ｷｰ:行修正 F5ｷｰ:新規入力"),
             {{ui::vk::F1, [this] {
                   db::Query& q = tdm().qgg;
                   if (q.active() && q.recordCount() > 0) d16tyE->setText(q.asString(QStringLiteral("TYO")));
                   d16tyE->setFocus();
               }},
              {ui::vk::F3, [this] { ud5(2); }},
              {ui::vk::F5, [this] { keepAsNewEntry(d10modL, d11cntL, cashBalance_, d12dtE); }},
              {ui::vk::Escape, [this] {
                   ud5(1);
                   d12dtE->setFocus();
                   fillDate(d12dtE, tdm().qgg);
               }}});

    const QString dateHint = QStringLiteral("↑↓で日付が変わります");
    d12dtE->onEnter = [this, dateHint] {
        fieldEnter(d12dtE, dateHint);
        fillDate(d12dtE, tdm().qgg);
    };
    d12dtE->onExit = [this, dateHint] { fieldExit(d12dtE, dateHint); };
    d12dtE->onKeyDown = [this](int& key, int shift) {
        if (!dateKey(d12dtE, key, shift)) navigateKey(d12dtE, key, true);
    };
    for (ui::Edit* e : {d13sgE, d14ngE, d15zgE}) {
        e->onEnter = [this, e] {
            fieldEnter(e, QString());
            cashAmountEntered_ = cashResets_;
        };
        // A refused amount keeps its field focused (the exception refuses the leaving); a panel
        // emptied while the field had the focus gets no proposal.
        e->onExit = [this, e] {
            if (e != d15zgE && cashAmountEntered_ == cashResets_) uc5Zg();
            fieldExit(e, QString());
        };
        e->onKeyDown = [this, e](int& key, int) { navigateKey(e, key, false); };
    }
    const QString memoHint = QStringLiteral("F1ｷｰで表中の摘要欄を検索します");
    d16tyE->onEnter = [this, memoHint] { fieldEnter(d16tyE, memoHint); };
    d16tyE->onExit = [this, memoHint] { fieldExit(d16tyE, memoHint); };
    d16tyE->onKeyDown = [this](int& key, int) {
        if (key != ui::vk::F1) {
            navigateKey(d16tyE, key, false);
            return;
        }
        key = 0;
        memoSearch(d16tyE, dg4, QStringLiteral(" where TYO like :p0 order by CNT "), cashParams_, {}, [this] { uq4(1); });
    };
    bindFields(QStringLiteral("AKZGIO"), {{d12dtE, "DT"}, {d16tyE, "TYO"}});
    d17rgB->onClick = [this] {
        registerPanel(d10modL, d12dtE, d13sgE, d14ngE, QStringLiteral("出金額、入金額に入力がありません"), tdm().qgg,
                      cashBalance_, [this] { uc5Zg(); }, [this](int mode) {
                          describeStep(QStringLiteral("現金出納 %1 の%2")
                                           .arg(d12dtE->text(), mode == 2 ? QStringLiteral("登録") : QStringLiteral("修正")));
                          uq4(mode);
                      });
    };
    trackBalance(cashBalance_, d15zgE, {d13sgE, d14ngE});
    d01czgB->onClick = [this] { uq4(7); };
}

}  // namespace bolk
