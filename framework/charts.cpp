// The chart key of the main forms: F9 opens the active tab's chart in its own window.
#include "framework/entry_form.h"

#include "platform/ui/dialogs.h"

#include <QFileInfo>

namespace framework {

std::optional<ui::ChartSpec> EntryForm::chartOfPage(int) { return std::nullopt; }

void EntryForm::openChart() {
    if (!pageControl_ || ui::ChartWindow::current()) return;
    form_.postEdits();
    const int index = pageControl_->activeIndex();
    std::optional<ui::ChartSpec> spec = chartOfPage(index);
    if (!spec) return;
    if (spec->empty()) {
        ui::dialogs().message(QStringLiteral("グラフにする記録がありません"));
        return;
    }
    spec->title = pageControl_->pageCaption(index) + QStringLiteral(" グラフ");
    ui::ChartWindow::open(form_, *spec, chartFolder());
}

QString EntryForm::withChartHint(const QString& hint) {
    const QString key = QStringLiteral("F9キー:グラフ");
    return hint.isEmpty() ? key : hint + QStringLiteral("  ") + key;
}

QString EntryForm::chartFolder() const {
    return QFileInfo(dm().csq.database()).absolutePath() + QStringLiteral("/グラフ");
}

}  // namespace framework
