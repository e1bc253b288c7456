// The 日の出 tab: sunrise and sunset times, the day length and the changes from the previous
// record, registration and correction.
#include "sollux/sollux_form.h"

#include "platform/sys/checked.h"
#include "platform/sys/dates.h"
#include "platform/sys/errors.h"
#include "platform/sys/sun.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"

#include <cmath>
#include <cstdlib>

namespace sollux {

namespace {

const QString kNumberHint = QStringLiteral("↑↓によって数値が変わります");
const QString kSunriseHourHint = QStringLiteral("↑↓によって数値が変わります F6キー:計算時刻");
const QString kGridHint = QStringLiteral("F3ｷｰでﾃﾞｰﾀ修正します");
const QString kOrder = QStringLiteral(" order by CNT ");

// The integer of a stored value of the current row; an empty value counts as 0.
std::int32_t storedInt(db::Query& q, const char* column) {
    if (q.recordCount() == 0) return 0;
    const QString name = QString::fromUtf8(column);
    return q.asString(name).isEmpty() ? 0 : q.asInteger(name);
}

// More apart than this, a typed time and the computed one show as a misreading.
constexpr int kMisreadSeconds = 5 * 60;

// "H:MM:SS" of seconds after midnight.
QString clockText(int seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Decimal degrees typed in a place field, when the text is a number no farther from 0 than limit.
std::optional<double> degrees(const QString& text, double limit) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !(std::fabs(value) <= limit)) return std::nullopt;
    return value;
}

// The time typed in an hour, minute and second field as seconds; empty minutes and seconds count
// as 0, an empty hour or a text that is not a whole number gives nothing.
std::optional<long long> typedSeconds(const ui::Edit* h, const ui::Edit* m, const ui::Edit* s) {
    const auto part = [](const ui::Edit* e, bool mayBeEmpty) -> std::optional<long long> {
        if (mayBeEmpty && e->text().trimmed().isEmpty()) return 0;
        const std::optional<std::int32_t> v = sys::tryToInt(e->text());
        return v ? std::optional<long long>(*v) : std::nullopt;
    };
    const auto hh = part(h, false), mm = part(m, true), ss = part(s, true);
    if (!hh || !mm || !ss) return std::nullopt;
    return *hh * 3600 + *mm * 60 + *ss;
}

// The sun of the panel's place and date; nothing without a latitude, longitude or valid date.
std::optional<sys::SunDay> panelSun(const TSolluxF& f) {
    const std::optional<double> latitude = degrees(f.c13idoE->text(), 90.0);
    const std::optional<double> longitude = degrees(f.c14kdoE->text(), 180.0);
    const std::optional<sys::Date> date = sys::parseDate(f.c25dtE->text().trimmed());
    if (!latitude || !longitude || !date) return std::nullopt;
    return sys::sunDay(*latitude, *longitude, *date);
}

}  // namespace

void TSolluxF::showSunTimes() {
    const std::optional<sys::SunDay> sun = panelSun(*this);
    // One computed time beside its typed one: the time, or the word for a date without it.
    const auto show = [](ui::Label* label, const std::optional<int>& computed, const QString& none,
                         const std::optional<long long>& typed) {
        label->setCaption(computed ? clockText(*computed) : none);
        const bool misread = computed && typed && std::llabs(*typed - *computed) > kMisreadSeconds;
        label->setTextColor(misread ? ui::colors::red() : ui::colors::black());
    };
    if (!sun) {
        for (ui::Label* l : {c43dcL, c44icL, c45tcL}) {
            l->setCaption(QString());
            l->setTextColor(ui::colors::black());
        }
        return;
    }
    const QString noRise = QStringLiteral("昇らない");
    const QString noSet = QStringLiteral("沈まない");
    const QString polarWord = sun->polar == sys::SunPolar::Day ? noSet : noRise;
    const bool polar = sun->polar != sys::SunPolar::None;
    show(c43dcL, sun->rise, polar ? polarWord : noRise, typedSeconds(c26dhE, c27dmE, c28dsE));
    show(c44icL, sun->set, polar ? polarWord : noSet, typedSeconds(c30ihE, c31imE, c32isE));
    const std::optional<int> daylight = sun->daylight();
    show(c45tcL, daylight, QString(), std::nullopt);
}

void TSolluxF::fillSunTimes() {
    const std::optional<sys::SunDay> sun = panelSun(*this);
    if (!sun || !sun->rise || !sun->set) return;  // no place, no date, or no rise or set that day
    const auto fill = [](int seconds, ui::Edit* h, ui::Edit* m, ui::Edit* s) {
        h->setText(QString::number(seconds / 3600));
        m->setText(QString::number(seconds / 60 % 60));
        s->setText(QString::number(seconds % 60));
    };
    fill(*sun->rise, c26dhE, c27dmE, c28dsE);
    fill(*sun->set, c30ihE, c31imE, c32isE);
    showSunTimes();
    ucdl();
}

void TSolluxF::ucdl() {
    if (c26dhE->text().isEmpty()) return;
    using sys::add;
    using sys::mul;
    using sys::sub;
    const auto seconds = [](ui::Edit* h, ui::Edit* m, ui::Edit* s) {
        const std::int32_t hh = sys::toInt(h->text(), h->title());
        const std::int32_t mm = sys::toInt(m->text(), m->title());
        const std::int32_t ss = sys::toInt(s->text(), s->title());
        return add(add(mul(hh, 3600), mul(mm, 60)), ss);
    };
    const std::int32_t d = seconds(c26dhE, c27dmE, c28dsE);
    c39dsL->setCaption(QString::number(d));
    const std::int32_t i = seconds(c30ihE, c31imE, c32isE);
    c40isL->setCaption(QString::number(i));
    const std::int32_t l = sub(i, d);
    c41tsL->setCaption(QString::number(l));

    // The previous record: the last row for a new record, the row before the corrected one else.
    db::Query& q = tdm().q2;
    if (c21modL->caption() == QStringLiteral("新規")) {
        q.last();
    } else if (c21modL->caption() == QStringLiteral("修正")) {
        q.locate(QStringLiteral("CNT"), QString::number(sys::toInt(c11cntL->caption())));
        q.prior();
    }
    const std::int32_t nds = storedInt(q, "NDS");
    const std::int32_t nis = storedInt(q, "NIS");
    const std::int32_t nts = storedInt(q, "NTS");
    const std::int32_t ntzs = storedInt(q, "NTZS");

    c29dsL->setCaption(QString::number(sub(d, nds)));
    c33isL->setCaption(QString::number(sub(i, nis)));
    const std::int32_t h = l / 3600;
    const std::int32_t m = sub(l, mul(3600, h)) / 60;
    const std::int32_t s = sub(sub(l, mul(3600, h)), mul(60, m));
    c34thL->setCaption(QString::number(h));
    c35tmL->setCaption(QString::number(m));
    c36tsL->setCaption(QString::number(s));
    const std::int32_t z = sub(l, nts);
    c37tsL->setCaption(QString::number(z));
    c38tssL->setCaption(QString::number(sub(z, ntzs)));
}

void TSolluxF::leaveSunsetSeconds(const QString& hint) {
    try {
        ucdl();
    } catch (const sys::ConversionError&) {
        // The first time field that holds no whole number is where ucdl stopped. When it is another
        // field than this one, the focus goes there to correct it; this one is left.
        for (ui::Edit* t : {c26dhE, c27dmE, c28dsE, c30ihE, c31imE, c32isE}) {
            if (sys::tryToInt(t->text())) continue;
            if (t != c32isE) {
                fieldExit(c32isE, hint);
                showSunTimes();
                t->setFocus();
            }
            break;
        }
        throw;
    } catch (const sys::OverflowError& e) {
        // No one field holds the fault: it is told, and the focus moves on as the user asked.
        ui::dialogs().error(e.text());
    }
}

void TSolluxF::ud2(int id) {
    switch (id) {
    case 1: {  // reset: full list, new mode, the last row's place, everything else empty
        swh = kOrder;
        uq2(1);
        c21modL->setCaption(QStringLiteral("新規"));
        c11cntL->setCaption(QString());
        daylightMemo_.clear();
        db::Query& q = tdm().q2;
        const bool any = q.recordCount() > 0;
        c12tkE->setText(any ? q.asString(QStringLiteral("TNAM")) : QString());
        c13idoE->setText(any ? q.asString(QStringLiteral("IDO")) : QString());
        c14kdoE->setText(any ? q.asString(QStringLiteral("KDO")) : QString());
        for (ui::Edit* e : {c25dtE, c26dhE, c27dmE, c28dsE, c30ihE, c31imE, c32isE}) e->setText(QString());
        for (ui::Label* l : {c29dsL, c33isL, c34thL, c35tmL, c36tsL, c37tsL, c38tssL, c39dsL, c40isL, c41tsL})
            l->setCaption(QString());
        showSunTimes();
        return;
    }
    case 2: {  // load the grid's current row for correction
        db::Query& q = tdm().q2;
        if (q.recordCount() == 0) return;
        c21modL->setCaption(QStringLiteral("修正"));
        c11cntL->setCaption(q.asString(QStringLiteral("CNT")));
        daylightMemo_ = q.asString(QStringLiteral("TYO"));
        loadRow<ui::Edit>(q, {{c12tkE, "TNAM"}, {c13idoE, "IDO"}, {c14kdoE, "KDO"}, {c25dtE, "DT"},
                              {c26dhE, "NDHH"}, {c27dmE, "NDMM"}, {c28dsE, "NDSS"}, {c30ihE, "NIHH"},
                              {c31imE, "NIMM"}, {c32isE, "NISS"}});
        loadRow<ui::Label>(q, {{c29dsL, "NDZS"}, {c33isL, "NIZS"}, {c34thL, "NTHH"}, {c35tmL, "NTMM"},
                               {c36tsL, "NTSS"}, {c37tsL, "NTZS"}, {c38tssL, "NTZSS"}, {c39dsL, "NDS"},
                               {c40isL, "NIS"}, {c41tsL, "NTS"}});
        showSunTimes();
        return;
    }
    default:
        return;
    }
}

void TSolluxF::uq2(int id) {
    stnm = QStringLiteral("ATNHD");
    switch (id) {
    case 1:  // reload the list in record order
        reloadGrid(tdm().q2, stnm);
        return;
    case 2:  // insert the panel as a new row, its changes worked out afresh
        if (!checkRegistrationDate(c25dtE)) return;
        ucdl();
        describeStep(QStringLiteral("日の出 %1 の登録").arg(c25dtE->text()));
        insertNumbered(c11cntL, QStringLiteral("ATNHD"), [this] { uq2(5); }, [this] { uq2(4); });
        swh = kOrder;
        uq2(1);
        ud2(1);
        c25dtE->setFocus();
        return;
    case 3:  // update the row under correction, keeping its memo
        if (!checkRegistrationDate(c25dtE)) return;
        ucdl();
        uq2(4);
        stnm = QStringLiteral("ATNHD");
        swh = QStringLiteral(" where CNT = ") + QString::number(sys::toInt(c11cntL->caption()));
        ucSql(3);
        describeStep(QStringLiteral("日の出 %1 の修正").arg(c25dtE->text()));
        storeCorrection(c11cntL->caption());
        swh = kOrder;
        uq2(1);
        ud2(1);
        c25dtE->setFocus();
        return;
    case 4: {  // panel to slots 11 to 32
        sa(11) = c11cntL->caption();
        sa(12) = c12tkE->text();
        sa(13) = c13idoE->text();
        sa(14) = c14kdoE->text();
        sa(15) = c25dtE->text();
        sa(16) = c26dhE->text();
        sa(17) = c27dmE->text();
        sa(18) = c28dsE->text();
        sa(19) = c29dsL->caption();
        sa(20) = c30ihE->text();
        sa(21) = c31imE->text();
        sa(22) = c32isE->text();
        int slot = 23;
        for (ui::Label* l : {c33isL, c34thL, c35tmL, c36tsL, c37tsL, c38tssL, c39dsL, c40isL, c41tsL})
            sa(slot++) = l->caption();
        sa(32) = c21modL->caption() == QStringLiteral("修正") ? daylightMemo_ : QString();
        return;
    }
    case 5:  // the next record number into c11cntL
        c11cntL->setCaption(nextRecordNumber(QStringLiteral(" select Max(CNT) as CNT from ATNHD ")));
        return;
    default:
        return;
    }
}

void TSolluxF::wireDaylightTab() {
    dg2->setColumns({{"DT", "日付"}, {"NDHH", "出時"}, {"NDMM", "出分"}, {"NDSS", "出秒"}, {"NDZS", "増減"},
                     {"NIHH", "入時"}, {"NIMM", "入分"}, {"NISS", "入秒"}, {"NIZS", "増減"}, {"NTHH", "長時"},
                     {"NTMM", "長分"}, {"NTSS", "長秒"}, {"NTZS", "増減"}, {"NTZSS", "前日差"}, {"NDS", "出秒"},
                     {"NIS", "入秒"}, {"NTS", "長秒"}, {"TYO", "摘要"}, {"CNT", ""}, {"TNAM", "地名"},
                     {"IDO", "緯度"}, {"KDO", "経度"}});
    dg2->setColumnCaption(QStringLiteral("CNT"), QStringLiteral("番号"));
    dg2->setInputMode(ui::InputMode::Closed);
    // Latitude and longitude are stored as text and are shown as the numbers they are.
    for (const char* f : {"IDO", "KDO"}) dg2->setColumnFormat(QString::fromUtf8(f), ui::CellFormat::Number);
    // A day's change of a time in seconds reaches -86399, a character more than its display width.
    for (const char* f : {"NDZS", "NIZS", "NTZS", "NTZSS"})
        dg2->setColumnWidest(QString::fromUtf8(f), QStringLiteral("-86399"));
    dg2->setColumnInputMode(QStringLiteral("TNAM"), ui::InputMode::HalfKatakana);
    dg2->onDrawCell = [this](int row, int col, bool current) { return dg2DrawColumnCell(row, col, current); };
    wireGrid(dg2, kGridHint,
             {{ui::vk::Escape, [this] { c25dtE->setFocus(); }}, {ui::vk::F3, [this] {
                   ud2(2);
                   c25dtE->setFocus();
               }}});

    struct FieldRule {
        ui::Edit* edit;
        QString hint;
        const char* copyColumn;
        bool escToTabs;
    };
    const std::vector<FieldRule> rules = {
        {c12tkE, QString(), nullptr, true},
        {c13idoE, QString(), nullptr, false},
        {c14kdoE, QString(), nullptr, false},
        {c25dtE, QStringLiteral("↑↓で日付が変わります"), nullptr, true},
        {c26dhE, kSunriseHourHint, "NDHH", false},
        {c27dmE, kNumberHint, "NDMM", false},
        {c28dsE, kNumberHint, "NDSS", false},
        {c30ihE, kNumberHint, "NIHH", false},
        {c31imE, kNumberHint, "NIMM", false},
        {c32isE, kNumberHint, "NISS", false},
    };
    for (const FieldRule& r : rules) {
        ui::Edit* e = r.edit;
        const QString column = r.copyColumn ? QString::fromUtf8(r.copyColumn) : QString();
        e->onEnter = [this, e, hint = r.hint, column] {
            fieldEnter(e, hint);
            db::Query& q = tdm().q2;
            if (e == c25dtE && e->text().isEmpty()) e->setText(nextDate(q));
            if (!column.isEmpty() && e->text().isEmpty() && q.recordCount() > 0) e->setText(q.asString(column));
        };
        e->onExit = [this, e, hint = r.hint, stepped = !column.isEmpty()] {
            // A time field refuses a text that is no whole number (the focus stays); empty passes.
            if (stepped) checkWholeNumber(e);
            if (e == c32isE) leaveSunsetSeconds(hint);
            fieldExit(e, hint);
            showSunTimes();
        };
        e->onKeyDown = [this, e, toTabs = r.escToTabs, stepped = !column.isEmpty()](int& key, int shift) {
            if (key == ui::vk::Enter && e == c14kdoE) {
                key = 0;
                c25dtE->setFocus();
                return;
            }
            if (navigateKey(e, key, toTabs)) return;
            if (key == ui::vk::F6 && stepped) {
                key = 0;
                fillSunTimes();
                return;
            }
            if (key == ui::vk::Up || key == ui::vk::Down) {
                if (e != c25dtE && !stepped) return;
                const int k = key;
                key = 0;
                QString t = e->text();
                if (e == c25dtE)
                    ucDt(t, k, shift);
                else
                    ucNm(t, k);
                e->setText(t);
            }
        };
    }
    bindFields(QStringLiteral("ATNHD"), {{c12tkE, "TNAM"}, {c13idoE, "IDO"}, {c14kdoE, "KDO"}, {c25dtE, "DT"}});
    c42rgB->onClick = [this] {
        if (c21modL->caption() == QStringLiteral("新規"))
            uq2(2);
        else if (c21modL->caption() == QStringLiteral("修正"))
            uq2(3);
    };
    pc->onPageEnter = [this](int index) {
        if (index == 1) c25dtE->setFocus();
    };

    form_.setTabOrder({b12dtE, b13tkE, b14onE, b15siE, b16LonE, b17HonE, b18atenE, b19htenE, b20ytenE, b21tyoE,
                       b22rgB, dg1, c12tkE, c13idoE, c14kdoE, c25dtE, c26dhE, c27dmE, c28dsE, c30ihE, c31imE,
                       c32isE, c42rgB, dg2, d01wtB, d02rdB, d03wtB, d04rdB});
}

}  // namespace sollux
