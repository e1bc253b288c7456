// The chart key of the main forms: F9 opens the active tab's chart in its own window.
#include "framework/entry_form.h"

#include "platform/ui/dialogs.h"

#include <QFileInfo>
#include <QFont>

namespace framework {

std::optional<ui::ChartPlan> EntryForm::chartOfPage(int) { return std::nullopt; }

void EntryForm::openChart() {
    if (!pageControl_ || ui::ChartWindow::current()) return;
    form_.postEdits();
    const int index = pageControl_->activeIndex();
    std::optional<ui::ChartPlan> plan = chartOfPage(index);
    if (!plan) return;
    if (plan->empty()) {
        ui::dialogs().message(QStringLiteral("グラフにする記録がありません"));
        return;
    }
    // The tab's caption, then what the program says is shown (the account, the place, the date).
    const QString subject = plan->title;
    plan->title = pageControl_->pageCaption(index) + QStringLiteral(" グラフ");
    if (!subject.isEmpty()) plan->title += QStringLiteral("  ") + subject;
    ui::ChartWindow::open(form_, *plan, chartFolder());
}

void EntryForm::markChartFields(std::initializer_list<ui::Edit*> fields) {
    if (!hintLine_) return;
    if (!chartKeyL_) {
        // At the left end of the hint line, apart from the hint centred in it.
        chartKeyL_ = make<ui::Label>(hintLine_->widget(), QStringLiteral("chartKeyL"), QStringLiteral("F9キー:グラフ"));
        chartKeyL_->setFont(ui::programFont(17));
        chartKeyL_->setBounds(8, 12, 130, 22);
        chartKeyL_->setVisible(false);
    }
    for (ui::Edit* e : fields) {
        e->onEnter = [this, enter = e->onEnter] {
            if (enter) enter();
            chartKeyL_->setVisible(chartKeyOn_ = true);
        };
        e->onExit = [this, exit = e->onExit] {
            chartKeyL_->setVisible(chartKeyOn_ = false);
            if (exit) exit();
        };
    }
}

bool EntryForm::chartKeyShown() const { return chartKeyOn_; }

QString EntryForm::chartFolder() const {
    return QFileInfo(dm().csq.database()).absolutePath() + QStringLiteral("/グラフ");
}

}  // namespace framework
