// The event boundary: runs a handler and shows an exception that leaves it in the error box, in
// Japanese, naming the field whose event ran when the error names none.
#include "platform/ui/event_boundary.h"

#include "platform/sys/errors.h"
#include "platform/ui/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>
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

namespace {

std::vector<std::pair<int, std::function<void()>>>& failureHooks() {
    static std::vector<std::pair<int, std::function<void()>>> hooks;
    return hooks;
}

// Runs the failure hooks once each; a hook's own failure is shown, and a failure inside a hook
// runs no hook again.
void runFailureHooks() noexcept {
    static bool running = false;
    if (running) return;
    running = true;
    const auto hooks = failureHooks();
    for (const auto& [id, hook] : hooks) {
        try {
            hook();
        } catch (const sys::Error& e) {
            detail::showError(e.text());
        } catch (const std::exception& e) {
            detail::showError(QString::fromUtf8(e.what()));
        } catch (...) {
            detail::showError(QStringLiteral("表示を表の内容に戻せませんでした"));
        }
    }
    running = false;
}

}  // namespace

int addFailureHook(std::function<void()> hook) {
    static int next = 0;
    failureHooks().emplace_back(++next, std::move(hook));
    return next;
}

void removeFailureHook(int id) {
    auto& hooks = failureHooks();
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [id](const auto& h) { return h.first == id; }), hooks.end());
}

bool guarded(const std::function<void()>& f, const QString& subject) {
    const QString unexpected = QStringLiteral("思いがけない誤りで処理を中止しました。もう一度実行してください");
    try {
        f();
        return true;
    } catch (const sys::Reported&) {
        // already told in its own message box
        runFailureHooks();
    } catch (sys::Error& e) {
        // A refused text or an overflow is about the field whose event ran, unless it says which.
        if (e.subject().isEmpty() && !subject.isEmpty() &&
            (dynamic_cast<sys::ConversionError*>(&e) || dynamic_cast<sys::OverflowError*>(&e)))
            e.setSubject(subject);
        runFailureHooks();
        detail::showError(e.text());
    } catch (const std::exception& e) {
        runFailureHooks();
        detail::showError(unexpected + QStringLiteral("\n詳細: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        runFailureHooks();
        detail::showError(unexpected);
    }
    return false;
}

}  // namespace ui
