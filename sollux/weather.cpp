// The 天気 tab: the weather log's panel, its steppers, registration, correction and searches.
#include "sollux/sollux_form.h"

#include "platform/sys/checked.h"
#include "platform/sys/dates.h"
#include "platform/sys/errors.h"
#include "platform/sys/messages.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"

#include <algorithm>
#include <cstdlib>

namespace sollux {

namespace {

const QString kNumberHint = QStringLiteral("↑↓によって数値が変わります");
const QString kGridHint = QStringLiteral("F3ｷｰでﾃﾞｰﾀ修正します");
const QString kOrder = QStringLiteral(" order by CNT ");
// How a list filtered by F8 comes back whole.
const QString kFilterClear = QStringLiteral(" (空欄でF8ｷｰか登録で全件に戻ります)");

}  // namespace

// ---------------------------------------------------------------- steppers

void TSolluxF::ucNm(QString& st, int key) {
    std::int32_t v = st.isEmpty() ? 0 : sys::toInt(st);
    if (key == ui::vk::Up) v = sys::add(v, 1);
    if (key == ui::vk::Down) v = sys::sub(v, 1);
    st = QString::number(v);
}

void TSolluxF::ucNmB(QString& st, int key) {
    bool negative = st.contains(QLatin1Char('-'));
    std::int32_t whole = 0;
    std::int32_t tenth = 0;
    if (!st.isEmpty()) {
        const qsizetype p = st.indexOf(QLatin1Char('.'));
        if (p <= 0 || p + 1 >= st.size())
            throw sys::msg::notOneDecimal(st);
        // A part that is no number makes the whole text one that is refused; a whole part
        // beyond the range is told as too large.
        const QString left = st.left(p);
        const bool digitsOnly = std::all_of(left.begin(), left.end(), [](QChar c) {
            return c.isDigit() || c == u'-' || c == u'+' || c == u' ';
        });
        const std::optional<std::int32_t> t = sys::tryToInt(st.mid(p + 1, 1));
        if (!digitsOnly || !t) throw sys::msg::notOneDecimal(st);
        whole = sys::toInt(left);
        tenth = *t;
        if (negative) tenth = -tenth;
    } else {
        negative = false;
    }
    std::int32_t value = sys::add(sys::mul(whole, 10), tenth);
    if (key == ui::vk::Up) value = sys::add(value, 1);
    if (key == ui::vk::Down) value = sys::sub(value, 1);
    negative = value < 0;
    const std::int32_t newWhole = value / 10;
    const std::int32_t newTenth = std::abs(value - 10 * newWhole);
    QString wholeText = QString::number(newWhole);
    if (!negative && newWhole < 10) {
        wholeText = QStringLiteral("0") + wholeText;
    } else if (negative) {
        if (newWhole == 0)
            wholeText = QStringLiteral("-00");
        else if (newWhole >= -9)
            wholeText = QStringLiteral("-0") + QString::number(-newWhole);
    }
    st = wholeText + QStringLiteral(".") + QString::number(newTenth);
}

void TSolluxF::ucDtn(QString& st, int) {
    if (st == QStringLiteral("晴"))
        st = QStringLiteral("曇");
    else if (st == QStringLiteral("曇"))
        st = QStringLiteral("雨");
    else
        st = QStringLiteral("晴");
}

// ---------------------------------------------------------------- weather panel and table

void TSolluxF::ud1(int id) {
    switch (id) {
    case 1: {  // reset: full list, new mode, the day after the last row at its place
        swh = kOrder;
        uq1(1);
        b10modL->setCaption(QStringLiteral("新規"));
        b11cntL->setCaption(QString());
        db::Query& q = tdm().q1;
        b12dtE->setText(nextDate(q));
        b13tkE->setText(q.recordCount() > 0 ? q.asString(QStringLiteral("TNAM")) : QString());
        for (ui::Edit* e : {b14onE, b15siE, b16LonE, b17HonE, b18atenE, b19htenE, b20ytenE, b21tyoE})
            e->setText(QString());
        return;
    }
    case 2:  // load the grid's current row for correction
        loadPanel(tdm().q1, b10modL, {{b11cntL, "CNT"}},
                  {{b12dtE, "DT"}, {b13tkE, "TNAM"}, {b14onE, "ASON"}, {b15siE, "ASIT"}, {b16LonE, "SLON"},
                   {b17HonE, "SHON"}, {b18atenE, "ATEN"}, {b19htenE, "HTEN"}, {b20ytenE, "YTEN"}, {b21tyoE, "TYO"}});
        return;
    default:
        return;
    }
}

void TSolluxF::uq1(int id) {
    stnm = QStringLiteral("ATNKI");
    switch (id) {
    case 1:  // reload the list with the tail in swh; a filtered list says so until the whole is back
        reloadGrid(tdm().q1, stnm, filterValue_);
        b03fltL->setCaption(swh == kOrder ? QString() : filterNote_ + kFilterClear);
        return;
    case 2:  // insert the panel as a new row
        if (!checkRegistrationDate(b12dtE)) return;
        describeStep(QStringLiteral("天気 %1 の登録").arg(b12dtE->text()));
        insertNumbered(b11cntL, QStringLiteral("ATNKI"), [this] { uq1(5); }, [this] { uq1(4); });
        swh = kOrder;
        ud1(1);
        b12dtE->setFocus();
        return;
    case 3:  // update the row under correction, every column included
        if (!checkRegistrationDate(b12dtE)) return;
        uq1(4);
        stnm = QStringLiteral("ATNKI");
        swh = QStringLiteral(" where CNT = ") + QString::number(sys::toInt(b11cntL->caption()));
        ucSql(3);
        describeStep(QStringLiteral("天気 %1 の修正").arg(b12dtE->text()));
        storeCorrection(b11cntL->caption());
        swh = kOrder;
        uq1(1);
        ud1(1);
        b12dtE->setFocus();
        return;
    case 4: {  // panel to slots 11 to 21
        sa(11) = b11cntL->caption();
        int slot = 12;
        for (ui::Edit* e : {b12dtE, b13tkE, b14onE, b15siE, b16LonE, b17HonE, b18atenE, b19htenE, b20ytenE, b21tyoE})
            sa(slot++) = e->text();
        return;
    }
    case 5:  // the next record number into b11cntL
        b11cntL->setCaption(nextRecordNumber(QStringLiteral(" select Max(CNT) as CNT from ATNKI ")));
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- events

void TSolluxF::wireWeatherTab() {
    dg1->setColumns({{"DT", "日付"}, {"ASON", "室温"}, {"ASIT", "湿度"}, {"SLON", "底気温"}, {"SHON", "高気温"},
                     {"ATEN", "朝天気"}, {"HTEN", "昼天気"}, {"YTEN", "夜天気"}, {"TYO", "摘要"}, {"TNAM", "地域"},
                     {"CNT", ""}});
    dg1->setColumnCaption(QStringLiteral("CNT"), QStringLiteral("番号"));
    dg1->setInputMode(ui::InputMode::Closed);
    // The room temperature is stored as text ("21.5") and is shown as the number it is.
    dg1->setColumnFormat(QStringLiteral("ASON"), ui::CellFormat::Number);
    for (const char* f : {"ATEN", "HTEN", "YTEN", "TYO", "TNAM"})
        dg1->setColumnInputMode(QString::fromUtf8(f), ui::InputMode::HalfKatakana);
    dg1->onDrawCell = [this](int row, int col, bool current) { return dg1DrawColumnCell(row, col, current); };
    wireGrid(dg1, kGridHint,
             {{ui::vk::Escape, [this] { b12dtE->setFocus(); }}, {ui::vk::F3, [this] {
                   ud1(2);
                   b12dtE->setFocus();
               }}});

    struct FieldRule {
        ui::Edit* edit;
        QString hint;
        const char* copyColumn;  // copied from the grid's current row when entered empty
        int step;                // 0 none, 1 date, 2 whole number, 3 decimal, 4 weather
    };
    const std::vector<FieldRule> rules = {
        {b12dtE, QStringLiteral("↑↓ｷｰで日付が変わります"), nullptr, 1},
        {b13tkE, QString(), "TNAM", 0},
        {b14onE, QString(), "ASON", 3},
        {b15siE, kNumberHint, "ASIT", 2},
        {b16LonE, kNumberHint + QStringLiteral(" F8キー:低気温検索"), "SLON", 2},
        {b17HonE, kNumberHint + QStringLiteral(" F8キー:高温検索"), "SHON", 2},
        {b18atenE, QStringLiteral("↑↓で天気が変わります"), nullptr, 4},
        {b19htenE, QStringLiteral("↑↓で天気が変わります"), nullptr, 4},
        {b20ytenE, QStringLiteral("↑↓で天気が変わります"), nullptr, 4},
        {b21tyoE, QString(), "TYO", 0},
    };
    for (const FieldRule& r : rules) {
        ui::Edit* e = r.edit;
        const QString column = r.copyColumn ? QString::fromUtf8(r.copyColumn) : QString();
        e->onEnter = [this, e, hint = r.hint, column] {
            fieldEnter(e, hint);
            db::Query& q = tdm().q1;
            if (!column.isEmpty() && e->text().isEmpty() && q.recordCount() > 0) e->setText(q.asString(column));
        };
        e->onExit = [this, e, hint = r.hint, step = r.step] {
            // A whole-number field refuses a text that is none (the focus stays); empty passes.
            if (step == 2) checkWholeNumber(e);
            fieldExit(e, hint);
            if (e == b12dtE && e->text().isEmpty()) e->setText(nextDate(tdm().q1));
        };
        e->onKeyDown = [this, e, step = r.step](int& key, int shift) {
            if (navigateKey(e, key, e == b12dtE)) return;
            if ((key == ui::vk::Up || key == ui::vk::Down) && step != 0) {
                const int k = key;
                key = 0;
                QString t = e->text();
                switch (step) {
                case 1: ucDt(t, k, shift); break;
                case 2: ucNm(t, k); break;
                case 3: ucNmB(t, k); break;
                default: ucDtn(t, k); break;
                }
                e->setText(t);
            } else if (key == ui::vk::F8 && (e == b16LonE || e == b17HonE)) {
                key = 0;
                filterValue_ = e->text().trimmed();
                if (filterValue_.isEmpty()) {
                    swh = kOrder;  // F8 on an empty field shows the whole list again
                } else if (e == b16LonE) {
                    swh = QStringLiteral(" where SLON <= :p0 ");
                    filterNote_ = QStringLiteral("底気温 %1 以下の日だけを表示中").arg(filterValue_);
                } else {
                    swh = QStringLiteral(" where SHON >= :p0 ");
                    filterNote_ = QStringLiteral("高気温 %1 以上の日だけを表示中").arg(filterValue_);
                }
                uq1(1);
            }
        };
    }
    bindFields(QStringLiteral("ATNKI"), {{b12dtE, "DT"}, {b13tkE, "TNAM"}, {b14onE, "ASON"}, {b18atenE, "ATEN"},
                                         {b19htenE, "HTEN"}, {b20ytenE, "YTEN"}, {b21tyoE, "TYO"}});
    b22rgB->onClick = [this] {
        if (b10modL->caption() == QStringLiteral("新規"))
            uq1(2);
        else if (b10modL->caption() == QStringLiteral("修正"))
            uq1(3);
    };
}

}  // namespace sollux
