// The 口座明細 tab: one account's entries with the category rule, the proposed balance,
// registration, correction, the memo search and the recalculation of the running balance; and
// the balance walk that the cash book shares.
#include "bolk/bolk_form.h"

#include "platform/sys/checked.h"
#include "platform/sys/errors.h"
#include "platform/sys/messages.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"

#include <QLineEdit>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace bolk {

namespace {

const QString kNew = QStringLiteral("新規");
const QString kCorrection = QStringLiteral("修正");
const QString kGridHint = QStringLiteral("F1ｷｰ:摘要欄ｺﾋﾟｰ F3ｷｰ:行修正 F5ｷｰ:新規入力");
const QString kDateHint = QStringLiteral("↑↓ｷｰで日付が変わります");

// An amount column of a walked row: NULL counts 0; anything but a whole number is refused, naming
// the entry's number and the column's caption.
std::int32_t amountOf(const db::Statement& rows, int col, const QString& caption) {
    if (rows.isNull(col)) return 0;
    const std::string_view t = rows.text(col);
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) {
        const std::string_view cnt = rows.text(1);
        throw sys::msg::notWhole(QString::fromUtf8(t.data(), qsizetype(t.size())),
                                 QStringLiteral("CNT %1 の%2").arg(QString::fromUtf8(cnt.data(), qsizetype(cnt.size())),
                                                                  caption));
    }
    return v;
}

}  // namespace

// ---------------------------------------------------------------- shared with the cash book

std::int32_t TBolkF::previousBalance(const QString& table, const std::optional<QString>& kid, const QString& mode,
                                     const QString& cnt) {
    // Read from the table with a statement of its own: a memo search, a filter or the grid's
    // cursor changes only what the grid shows, never the balance an entry starts from.
    const bool correction = mode == kCorrection;
    QString where;
    if (kid) where = QStringLiteral("KID = :k");
    if (correction) where += (where.isEmpty() ? QString() : QStringLiteral(" and ")) + QStringLiteral("CNT < :c");
    db::Statement last = dm().csq.prepare(QStringLiteral("select ZG, CNT from %1%2 order by CNT desc, rowid desc limit 1")
                                              .arg(table, where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
    if (kid) {
        const std::optional<std::int32_t> id = sys::tryToInt(*kid);
        last.bind(QStringLiteral(":k"), id ? db::Value::of(std::int64_t{*id}) : db::Value::of(*kid));
    }
    if (correction) last.bind(QStringLiteral(":c"), db::Value::of(std::int64_t{sys::toInt(cnt)}));
    if (!last.next()) return 0;
    return amountOf(last, 0, columnCaption(table, QStringLiteral("ZG")));
}

void TBolkF::keepAsNewEntry(ui::Label* mode, ui::Label* cnt, Balance& balance, ui::Edit* date) {
    mode->setCaption(kNew);
    cnt->setCaption(QString());
    // A loaded entry's stored balance belongs to that entry: the new one gets its own proposal.
    if (balance == Balance::Loaded) balance = Balance::Due;
    date->setFocus();
}

void TBolkF::fillDate(ui::Edit* e, db::Query& q) {
    if (e->text().isEmpty() && q.active() && q.recordCount() > 0) e->setText(q.asString(QStringLiteral("DT")));
}

void TBolkF::recalculate(const QString& table, const char* paid, const char* received, const QString& where,
                         const QString& p0) {
    ui::BusyCursor busy;
    db::Connection& c = dm().csq;
    Batch batch(*this);
    db::Statement rows = c.prepare(QStringLiteral("select rowid, CNT, %1, %2 from %3%4 order by CNT, rowid")
                                       .arg(QString::fromUtf8(paid), QString::fromUtf8(received), table, where));
    if (rows.parameterCount() > 0) rows.bind(1, db::Value::of(p0));
    struct Walked {
        std::int64_t rowid;
        std::int32_t balance;
    };
    std::vector<Walked> walked;
    std::int32_t r = 0;
    while (rows.next()) {
        const std::string_view id = rows.text(0);
        std::int64_t rowid = 0;
        std::from_chars(id.data(), id.data() + id.size(), rowid);
        r = sys::add(sys::sub(r, amountOf(rows, 2, columnCaption(table, QString::fromUtf8(paid)))),
                     amountOf(rows, 3, columnCaption(table, QString::fromUtf8(received))));
        walked.push_back({rowid, r});
    }
    db::Statement update = c.prepare(QStringLiteral("update %1 set ZG = :p0 where rowid = :p1").arg(table));
    for (const Walked& w : walked) {
        update.bind(1, db::Value::of(std::int64_t{w.balance}));
        update.bind(2, db::Value::of(w.rowid));
        update.execute();
    }
    batch.commit();
}

void TBolkF::trackBalance(Balance& state, ui::Edit* balance, std::initializer_list<ui::Edit*> amounts) {
    // textEdited tells the user's typing (keys, input method, paste) from the program's setText.
    auto* typed = static_cast<QLineEdit*>(balance->widget());
    QObject::connect(typed, &QLineEdit::textEdited, typed, [&state] { state = Balance::Typed; });
    for (ui::Edit* e : amounts) {
        auto* amount = static_cast<QLineEdit*>(e->widget());
        QObject::connect(amount, &QLineEdit::textEdited, amount, [&state] {
            if (state == Balance::Loaded) state = Balance::Due;
        });
    }
}

void TBolkF::registerPanel(ui::Label* mode, ui::Edit* date, ui::Edit* paid, ui::Edit* received,
                           const QString& noAmount, db::Query& q, Balance balance,
                           const std::function<void()>& propose, const std::function<void(int)>& uq) {
    if (paid->text().isEmpty() && received->text().isEmpty()) {
        ui::dialogs().message(noAmount);
        date->setFocus();
        return;
    }
    if (!checkRegistrationDate(date)) return;
    // The balance stored is never older than the amounts: a registration straight from an amount
    // field (Alt+R) has not left it, so the proposal of leaving it has not run.
    if (balance == Balance::Due) propose();
    if (mode->caption() == kNew)
        uq(2);
    else if (mode->caption() == kCorrection)
        uq(3);
    date->setFocus();
    fillDate(date, q);
}

void TBolkF::memoSearch(ui::Edit* memo, ui::DbGrid* grid, const QString& tail, QStringList& params,
                        const QStringList& before, const std::function<void()>& reload) {
    if (!memo->text().isEmpty()) {
        swh = tail;
        params = before;
        params << QStringLiteral("%") + memo->text() + QStringLiteral("%");
        reload();
    }
    grid->setFocus();
    grid->selectColumn(QStringLiteral("TYO"));
}

void TBolkF::showMemoFilter(ui::Label* note, const QString& pattern) {
    if (pattern.size() < 2) {
        note->setCaption(QString());
        return;
    }
    note->setCaption(QStringLiteral("摘要に「%1」を含む行だけを表示中 (表でEscｷｰを押すと全件に戻ります)")
                         .arg(pattern.mid(1, pattern.size() - 2)));
}

// ---------------------------------------------------------------- the account and its entries

void TBolkF::accountFilter() {
    swh = QStringLiteral(" where KID = :p0 order by CNT ");
    entryParams_ = QStringList{a01idE->text()};
}

void TBolkF::reloadAccount() {
    accountFilter();
    uq1(1);
}

void TBolkF::showAccount() {
    db::Query& q = tdm().qkl;
    const bool shown = q.active() && q.recordCount() > 0;
    a01idE->setText(shown ? q.asString(QStringLiteral("KID")) : QString());
    a02nmL->setCaption(shown ? q.asString(QStringLiteral("KNAM")) : QString());
    a03knL->setCaption(shown ? q.asString(QStringLiteral("KZNO")) : QString());
}

void TBolkF::showTypedAccount() {
    const QString typed = a01idE->text();
    if (typed == entryParams_.value(0)) return;  // the account the grid shows
    db::Query& q = tdm().qkl;
    if (typed.trimmed().isEmpty())
        throw sys::ConversionError(QStringLiteral("口座IDを入力してください。↑↓ｷｰで口座を選べます"));
    const std::optional<std::int32_t> id = sys::tryToInt(typed);
    const std::optional<int> row =
        id && q.active() ? q.find(QStringLiteral("KID"), QString::number(*id)) : std::optional<int>();
    if (!row)
        throw sys::ConversionError(
            QStringLiteral("口座ID「%1」の口座はありません。口座編集のタブにある口座IDを入力するか、↑↓ｷｰで口座を選んでください")
                .arg(typed));
    q.setRecNo(*row);
    ud1(1);
}

void TBolkF::followAccountList() {
    const QString kid = entryParams_.value(0);
    const std::vector<QStringList> found =
        kid.isEmpty() ? std::vector<QStringList>()
                      : readColumns(QStringLiteral("select KNAM, KZNO from AKZLST where KID = :p0 limit 1"), {kid},
                                    {"KNAM", "KZNO"});
    if (!found.empty()) {
        a02nmL->setCaption(found.front()[0]);
        a03knL->setCaption(found.front()[1]);
        return;
    }
    ud1(1);  // the account shown is gone: the list's current account is shown
}

void TBolkF::stepAccount(int key) {
    db::Query& q = tdm().qkl;
    if (q.active() && q.recordCount() > 0) {
        // The step starts from the account shown, wherever the account list left the cursor.
        if (const std::optional<int> shown = q.find(QStringLiteral("KID"), entryParams_.value(0))) q.setRecNo(*shown);
        const int last = q.recordCount() - 1;
        if (key == ui::vk::Up)
            q.setRecNo(q.recNo() <= 0 ? last : q.recNo() - 1);
        else
            q.setRecNo(q.recNo() >= last ? 0 : q.recNo() + 1);
    }
    ud1(1);  // an empty list empties the account fields and the grid
}

void TBolkF::uc1Zg() {
    const std::int32_t p =
        previousBalance(QStringLiteral("AKZDTY"), a01idE->text(), a11modL->caption(), a12cntL->caption());
    auto amount = [this](ui::Edit* e) {
        const QString t = e->text();
        return t.isEmpty() || !IsNum(t) ? 0 : sys::toInt(t, e->title());
    };
    a17zgE->setText(QString::number(sys::add(sys::sub(p, amount(a15hgE)), amount(a16ugE))));
    entryBalance_ = Balance::Due;
}

void TBolkF::ud1(int id) {
    switch (id) {
    case 1:  // show the account at qkl's current row and reload its entries
        showAccount();
        reloadAccount();
        return;
    case 2:  // reset the panel
        a11modL->setCaption(kNew);
        a12cntL->setCaption(QString());
        for (ui::Edit* e : {a13dtE, a14kbE, a15hgE, a16ugE, a17zgE, a18tyoE}) e->setText(QString());
        entryBalance_ = Balance::Due;
        return;
    case 3:  // load the grid's current row for correction
        if (loadPanel(tdm().qkm, a11modL, {{a12cntL, "CNT"}},
                      {{a13dtE, "DT"}, {a14kbE, "KB"}, {a15hgE, "HG"}, {a16ugE, "UG"}, {a17zgE, "ZG"},
                       {a18tyoE, "TYO"}})) {
            entryBalance_ = Balance::Loaded;
            a13dtE->setFocus();
        }
        return;
    default:
        return;
    }
}

void TBolkF::uq1(int id) {
    stnm = QStringLiteral("AKZDTY");
    switch (id) {
    case 1:  // reload the entries with the tail in swh; the note tells a memo search
        reloadGrid(tdm().qkm, stnm, entryParams_);
        showMemoFilter(a20fltL, entryParams_.value(1));
        return;
    case 2:  // insert the panel as a new entry; a refused one keeps the panel
        insertNumbered(a12cntL, QStringLiteral("AKZDTY"), [this] { uq1(4); }, [this] { uq1(5); });
        reloadAccount();
        ud1(2);
        return;
    case 3:  // update the entry under correction; it moves to the account in a01idE
        uq1(5);
        swh = QStringLiteral(" where CNT = ") + QString::number(sys::toInt(a12cntL->caption()));
        ucSql(3);
        storeCorrection(a12cntL->caption());
        reloadAccount();
        ud1(2);
        return;
    case 4:  // the next entry number over all accounts
        a12cntL->setCaption(nextRecordNumber(QStringLiteral("select Max(CNT) as CNT from AKZDTY")));
        return;
    case 5:  // the panel into slots 11 to 18
        toSlots(11, {a12cntL->caption(), a01idE->text(), a13dtE->text(), a14kbE->text(), a15hgE->text(),
                     a16ugE->text(), a17zgE->text(), a18tyoE->text()});
        return;
    case 6:  // execute sqw
        uexSql();
        return;
    case 7:  // recalculate every balance of the account in a01idE, all or nothing
        if (!ui::dialogs().question(QStringLiteral("現在の口座残高を再計算しますか?"))) return;
        describeStep(QStringLiteral("口座 %1 の残高再計算").arg(a01idE->text()));
        recalculate(stnm, "HG", "UG", QStringLiteral(" where KID = :p0"), a01idE->text());
        ud1(1);
        ui::dialogs().message(QStringLiteral("残高再計算を終了しました"));
        a13dtE->setFocus();
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- events

void TBolkF::wireEntriesTab() {
    dg1->setColumns({{"DT", "日付"}, {"KB", "区分"}, {"HG", "払額"}, {"UG", "受額"}, {"ZG", "残高"}, {"TYO", "摘要"},
                     {"CNT", ""}, {"KID", ""}});
    for (const char* f : {"HG", "UG", "ZG"}) dg1->setColumnFormat(QString::fromUtf8(f), ui::CellFormat::Money);
    dg1->setColumnReadOnly(QStringLiteral("CNT"), true);
    dg1->setColumnReadOnly(QStringLiteral("KID"), true);
    wireGrid(dg1, kGridHint,
             {{ui::vk::F1, [this] {
                   db::Query& q = tdm().qkm;
                   if (q.active() && q.recordCount() > 0) a18tyoE->setText(q.asString(QStringLiteral("TYO")));
                   a18tyoE->setFocus();
               }},
              {ui::vk::F3, [this] { ud1(3); }},
              {ui::vk::F5, [this] { keepAsNewEntry(a11modL, a12cntL, entryBalance_, a13dtE); }},
              {ui::vk::Escape, [this] {
                   ud1(1);
                   a01idE->setFocus();
               }}});

    const QString idHint = QStringLiteral("↑↓ｷｰで口座が変わります");
    a01idE->onEnter = [this, idHint] { fieldEnter(a01idE, idHint); };
    // An id that names no account is refused before the field lets go.
    a01idE->onExit = [this, idHint] {
        showTypedAccount();
        fieldExit(a01idE, idHint);
    };
    a01idE->onKeyDown = [this](int& key, int) {
        if (key == ui::vk::Enter) {
            key = 0;
            a13dtE->setFocus();
        } else if (key == ui::vk::Up || key == ui::vk::Down) {
            const int k = key;
            key = 0;
            stepAccount(k);
        } else {
            navigateKey(a01idE, key, true);
        }
    };

    a13dtE->onEnter = [this] {
        fieldEnter(a13dtE, kDateHint);
        fillDate(a13dtE, tdm().qkm);
    };
    a13dtE->onExit = [this] { fieldExit(a13dtE, kDateHint); };
    a13dtE->onKeyDown = [this](int& key, int shift) {
        if (key == ui::vk::Escape) {
            key = 0;
            a01idE->setFocus();
            return;
        }
        if (!dateKey(a13dtE, key, shift)) navigateKey(a13dtE, key, false);
    };

    for (ui::Edit* e : {a14kbE, a15hgE, a16ugE, a17zgE}) {
        e->onEnter = [this, e] {
            fieldEnter(e, QString());
            if (e == a17zgE) uc1Zg();
        };
        e->onExit = [this, e] { fieldExit(e, QString()); };
    }
    a14kbE->onKeyDown = [this](int& key, int) {
        if (key != ui::vk::Enter) {
            navigateKey(a14kbE, key, false);
            return;
        }
        key = 0;
        if (a14kbE->text().isEmpty()) {
            ui::dialogs().message(QStringLiteral("区分を入力してください(10未満:入金 11以上:出金)"));
            return;
        }
        if (sys::toInt(a14kbE->text(), a14kbE->title()) < 11) {
            a15hgE->setText(QString());
            a16ugE->setFocus();
        } else {
            a16ugE->setText(QString());
            a15hgE->setFocus();
        }
    };
    a15hgE->onKeyDown = [this](int& key, int) {
        if (key == ui::vk::Enter) {
            key = 0;
            a17zgE->setFocus();
        } else {
            navigateKey(a15hgE, key, false);
        }
    };
    a16ugE->onKeyDown = [this](int& key, int) {
        if (key == ui::vk::Escape) {
            key = 0;
            a14kbE->setFocus();
        } else {
            navigateKey(a16ugE, key, false);
        }
    };
    a17zgE->onKeyDown = [this](int& key, int) {
        if (key == ui::vk::Escape) {
            key = 0;
            const QString kb = a14kbE->text();
            if (!kb.isEmpty() && sys::toInt(kb, a14kbE->title()) >= 11)
                a15hgE->setFocus();
            else
                a16ugE->setFocus();
        } else {
            navigateKey(a17zgE, key, false);
        }
    };

    const QString memoHint = QStringLiteral("F1ｷｰで表中に入りF1ｷｰで摘要欄をｺﾋﾟｰして戻ります");
    a18tyoE->onEnter = [this, memoHint] { fieldEnter(a18tyoE, memoHint); };
    a18tyoE->onExit = [this, memoHint] { fieldExit(a18tyoE, memoHint); };
    a18tyoE->onKeyDown = [this](int& key, int) {
        if (key != ui::vk::F1) {
            navigateKey(a18tyoE, key, false);
            return;
        }
        key = 0;
        memoSearch(a18tyoE, dg1, QStringLiteral(" where KID = :p0 and TYO like :p1 order by CNT "), entryParams_,
                   {a01idE->text()}, [this] { uq1(1); });
    };
    bindFields(QStringLiteral("AKZDTY"), {{a13dtE, "DT"}, {a18tyoE, "TYO"}});
    a19rgB->onClick = [this] {
        const db::Query& list = tdm().qkl;
        if (a01idE->text().isEmpty() && (!list.active() || list.recordCount() == 0)) {
            ui::dialogs().message(QStringLiteral("口座がありません。口座編集のタブで口座を登録してください"));
            return;
        }
        showTypedAccount();
        registerPanel(a11modL, a13dtE, a15hgE, a16ugE, QStringLiteral("出金額、入金額とも入力がありません"), tdm().qkm,
                      entryBalance_, [this] { uc1Zg(); }, [this](int mode) {
                          describeStep(QStringLiteral("口座明細 %1 の%2")
                                           .arg(a13dtE->text(), mode == 2 ? QStringLiteral("登録") : QStringLiteral("修正")));
                          uq1(mode);
                      });
    };
    trackBalance(entryBalance_, a17zgE, {a15hgE, a16ugE});
    a04rcB->onClick = [this] {
        showTypedAccount();
        uq1(7);
    };
}

}  // namespace bolk
