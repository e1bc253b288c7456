// The entry helpers of the form for dates and numbers: a date or month stepped by the arrow
// keys, and the digits-only test of a typed text.
#include "framework/record_form.h"

#include "platform/sys/dates.h"
#include "platform/sys/messages.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"

namespace framework {

// Only the characters are tested, not the form of a number: an empty text is true and a minus
// counts wherever it stands, so "2024-05" passes, while a decimal point or a blank fails.
bool RecordForm::IsNum(const QString& st) const {
    for (QChar c : st)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))) return false;
    return true;
}

// Up steps back and Down forward, by a month with Shift alone held, else by a day. An empty sdt
// becomes today first and is then stepped too, so Up on an empty text gives yesterday.
void RecordForm::ucDt(QString& sdt, int key, int shift) {
    if (sdt.isEmpty()) sdt = sys::formatDate(sys::today());
    const std::optional<sys::Date> d = sys::parseDate(sdt);
    if (!d) {
        ui::dialogs().message(QStringLiteral("日付を確認してください"));
        return;
    }
    const bool months = shift == ui::ssShift;
    sys::Date r = *d;
    if (key == ui::vk::Up) r = months ? sys::addMonths(r, -1) : sys::addDays(r, -1);
    if (key == ui::vk::Down) r = months ? sys::addMonths(r, 1) : sys::addDays(r, 1);
    // The step itself can leave the years 1 to 9999, as Down does on 31 December 9999; sdt then
    // keeps the date it had.
    if (!r.ok() || int(r.year()) < 1 || int(r.year()) > 9999) {
        ui::dialogs().message(QStringLiteral("日付を確認してください"));
        return;
    }
    sdt = sys::formatDate(r);
}

void RecordForm::ucDtMM(QString& sdt, int key) {
    if (sdt.isEmpty()) {
        const sys::Date t = sys::today();
        sdt = sys::formatMonth(t.year() / t.month());
    }
    // A month alone is no full date, so day 1 completes it for parsing. An unreadable month raises
    // here, where ucDt shows a message and returns.
    const std::optional<sys::Date> d = sys::parseDate(sdt + QStringLiteral("/01"));
    if (!d) throw sys::msg::notMonth(sdt);
    sys::Date r = *d;
    if (key == ui::vk::Up) r = sys::addMonths(r, -1);
    if (key == ui::vk::Down) r = sys::addMonths(r, 1);
    sdt = sys::formatMonth(r.year() / r.month());
}

}  // namespace framework
