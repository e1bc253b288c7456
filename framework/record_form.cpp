// The base of the three programs' main forms: the value slots and the form's own state. Its
// operations live in the files named after them: catalog, statement_builder, executor, bootstrap,
// startup and date_keys.
#include "framework/record_form.h"

#include "framework/startup_backup.h"
#include "platform/sys/errors.h"

namespace framework {

QString& Slots::operator()(int n) {
    if (n < 1 || n > static_cast<int>(v_.size()))
        throw sys::RangeError(QStringLiteral("値の枠 %1 は範囲外です (1 から 60)").arg(n));
    return v_[static_cast<size_t>(n - 1)];
}

const QString& Slots::operator()(int n) const { return const_cast<Slots&>(*this)(n); }

void Slots::clear(int from, int to) {
    for (int n = from; n <= to; ++n) (*this)(n).clear();
}

RecordForm::RecordForm(ProgramTraits traits) : traits_(std::move(traits)) {}

RecordForm::~RecordForm() = default;

DataModule& RecordForm::dm() const {
    if (!dm_) throw sys::Error(QStringLiteral("データモジュールがまだ作られていません"));
    return *dm_;
}

}  // namespace framework
