// The 残高集計 tab: the balance of every account on a date, a subtotal per group and the total,
// rebuilt into LKSZ as one action.
#include "bolk/bolk_form.h"

#include "framework/values.h"
#include "platform/sys/checked.h"
#include "platform/ui/keys.h"

#include <map>
#include <optional>
#include <string_view>

namespace bolk {

namespace {

// An account's last entry on or before the summary date.
struct LastEntry {
    QString dt, zg, tyo;
};

// A sum of balances that stays empty until a balance is added. Each balance is a 32-bit whole
// number; the sum is 64-bit, as the database's sum() is, so no count of accounts can overflow it.
struct Sum {
    std::int64_t value = 0;
    bool any = false;
    void add(const QString& zg) {
        if (zg.isEmpty()) return;
        value += sys::toInt(zg, QStringLiteral("残高"));
        any = true;
    }
};

}  // namespace

void TBolkF::openSummary() {
    stnm = QStringLiteral("LKSZ");
    swh.clear();
    ucSql(1);
    tdm().qzs.setSql(sqw);
    tdm().qzs.open();
    sizeFromColumns(tdm().qzs);
}

void TBolkF::ud2() { b01dtE->setText(QString()); }

void TBolkF::uq2(int id) {
    switch (id) {
    case 1: {  // the summary run: LKSZ rebuilt in one transaction, then shown
        if (!checkDateField(b01dtE)) return;
        db::Query& zs = tdm().qzs;
        zs.close();
        const QString date = b01dtE->text();
        db::Query& list = tdm().qkl;
        const QString was = list.active() && list.recordCount() > 0 ? list.asString(QStringLiteral("KID")) : QString();
        {
            ui::BusyCursor busy;
            Batch batch(*this);
            describeStep(QStringLiteral("残高集計 %1 の集計").arg(date));
            sqw = QStringLiteral("delete from LKSZ");
            uq2(2);
            swh = QStringLiteral(" order by SD, KID ");
            uq3();
            std::map<QString, LastEntry> last;
            // One pass over the table: walking the (KID, CNT) index for the grouping would visit
            // the rows in index order, each a look-up of its own.
            db::Statement entries = dm().csq.prepare(QStringLiteral(
                "select KID, DT, ZG, TYO, max(CNT) from AKZDTY not indexed where DT <= :p0 group by KID"));
            entries.bind(1, db::Value::of(date));
            auto text = [&entries](int col) {
                const std::string_view t = entries.text(col);
                return QString::fromUtf8(t.data(), qsizetype(t.size()));
            };
            while (entries.next()) last[text(0)] = LastEntry{text(1), text(2), text(3)};

            auto insertRow = [this, &date](int kind, const QString& group, const QString& zg, const LastEntry& e) {
                sa(1) = QString::number(kind);
                sa(2) = e.dt;
                sa(3) = zg;
                sa(4) = e.tyo;
                sa(5) = group;
                sa(6) = date;
                uq2(3);
                stnm = QStringLiteral("LKSZ");
                ucSql(2);
                uq2(2);
            };
            // A subtotal or the total: the row through the catalog, then its sum as a bound
            // 64-bit value (a whole column of the catalog converts 32-bit numbers only).
            db::Statement setSum =
                dm().csq.prepare(QStringLiteral("update LKSZ set ZG = :p0 where rowid = last_insert_rowid()"));
            auto insertSum = [&](int kind, const QString& group, const Sum& sum) {
                insertRow(kind, group, QString(), LastEntry{});
                if (!sum.any) return;
                setSum.bind(1, db::Value::of(sum.value));
                setSum.execute();
            };
            Sum group, total;
            QString g = list.recordCount() > 0 ? list.asString(QStringLiteral("SD")) : QString();
            for (list.first(); !list.eof(); list.next()) {
                const QString sd = list.asString(QStringLiteral("SD"));
                if (sd != g) {
                    insertSum(2, g, group);
                    group = Sum{};
                    g = sd;
                }
                const auto found = last.find(list.asString(QStringLiteral("KID")));
                if (found != last.end()) {
                    insertRow(1, g, found->second.zg, found->second);
                    group.add(found->second.zg);
                    const std::optional<std::int32_t> kid = sys::tryToInt(list.asString(QStringLiteral("KID")));
                    if (kid && *kid > 0 && *kid < 99) total.add(found->second.zg);
                }
            }
            if (list.recordCount() > 0) insertSum(2, g, group);
            insertSum(3, QString(), total);
            batch.commit();
        }
        // The list, now in group order, stands on the account it stood on before the run.
        if (!was.isEmpty()) list.locate(QStringLiteral("KID"), was);
        openSummary();
        // The entry grid shows the account in a01idE again, not the last one the run walked.
        reloadAccount();
        return;
    }
    case 2:  // execute sqw
        uexSql();
        return;
    case 3: {  // slots 11 to 17 for one row: kind sa(1), entry date, balance and memo in sa(2) to
               // sa(4), the group in sa(5), the summary date in sa(6)
        const int kind = sa(1).toInt();
        db::Query& list = tdm().qkl;
        const bool listed = list.active() && list.recordCount() > 0;
        sa(11) = kind == 2 ? sa(5) : (listed ? list.asString(QStringLiteral("SD")) : QString());
        sa(12) = kind == 1 ? list.asString(QStringLiteral("KID")) : QStringLiteral("99");
        sa(13) = kind == 1 ? list.asString(QStringLiteral("KNAM"))
                           : (kind == 2 ? QStringLiteral("SD計") : QStringLiteral("合計"));
        sa(14) = kind == 1 ? sa(2) : QString();
        sa(15) = sa(3);
        sa(16) = kind == 1 ? sa(4) : QString();
        sa(17) = sa(6);
        return;
    }
    default:
        return;
    }
}

void TBolkF::wireSummaryTab() {
    dg2->setColumns({{"SD", ""}, {"KID", ""}, {"KNAM", "口座名"}, {"TDT", "日付"}, {"ZG", "残高"}, {"TYO", "摘要"},
                     {"SDT", ""}});
    // The columns shown under their own names are named in messages as the user knows them.
    dg2->setColumnCaption(QStringLiteral("SD"), QStringLiteral("区分"));
    dg2->setColumnCaption(QStringLiteral("KID"), QStringLiteral("口座ID"));
    dg2->setColumnCaption(QStringLiteral("SDT"), QStringLiteral("集計日"));
    dg2->setColumnFormat(QStringLiteral("ZG"), ui::CellFormat::Money);
    const QString hint = QStringLiteral("↑↓ｷｰで日付が変わります");
    b01dtE->onEnter = [this, hint] {
        fieldEnter(b01dtE, hint);
        if (b01dtE->text().isEmpty()) {
            QString t;
            ucDt(t, 0, 0);
            b01dtE->setText(t);
        }
    };
    b01dtE->onExit = [this, hint] { fieldExit(b01dtE, hint); };
    b01dtE->onKeyDown = [this](int& key, int shift) {
        if (!dateKey(b01dtE, key, shift)) navigateKey(b01dtE, key, true);
    };
    b02skB->onClick = [this] { uq2(1); };
}

}  // namespace bolk
