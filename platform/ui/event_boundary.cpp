// The event boundary: runs a handler and shows an exception that leaves it in the error box, in
// Japanese, naming the field whose event ran when the error names none.
#include "platform/ui/event_boundary.h"

#include "platform/sys/errors.h"
#include "platform/ui/dialogs.h"

#include <cstdio>
#include <exception>

namespace ui {

namespace detail {

void showError(const QString& text) noexcept {
    try {
        dialogs().error(text);
    } catch (...) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
}

}  // namespace detail

bool guarded(const std::function<void()>& f, const QString& subject) {
    const QString unexpected = QStringLiteral("思いがけない誤りで処理を中止しました。もう一度実行してください");
    try {
        f();
        return true;
    } catch (const sys::Reported&) {
        // already told in its own message box
    } catch (sys::Error& e) {
        // A refused text or an overflow is about the field whose event ran, unless it says which.
        if (e.subject().isEmpty() && !subject.isEmpty() &&
            (dynamic_cast<sys::ConversionError*>(&e) || dynamic_cast<sys::OverflowError*>(&e)))
            e.setSubject(subject);
        detail::showError(e.text());
    } catch (const std::exception& e) {
        detail::showError(unexpected + QStringLiteral("\n詳細: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        detail::showError(unexpected);
    }
    return false;
}

}  // namespace ui
