// Whether a grid's columns are wide enough for the widest value of their kind to show whole.
#include "tests/support/grid_widths.h"

#include "platform/ui/query_model.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <gtest/gtest.h>

namespace testsupport {

void expectColumnsHold(const ui::DbGrid& grid, const std::vector<std::pair<QString, QString>>& widest) {
    auto* view = qobject_cast<QTableView*>(grid.widget());
    ASSERT_NE(view, nullptr) << grid.name().toStdString();
    const auto* model = dynamic_cast<const ui::QueryModel*>(view->model());
    ASSERT_NE(model, nullptr) << grid.name().toStdString();
    for (const auto& [field, text] : widest) {
        SCOPED_TRACE(grid.name().toStdString() + "." + field.toStdString());
        const int column = model->columnOf(field);
        ASSERT_GE(column, 0);
        // The size a cell holding text asks for, as the view's item delegate measures it.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.font = view->font();
        option.fontMetrics = QFontMetrics(option.font);
        option.text = text;
        option.features |= QStyleOptionViewItem::HasDisplay;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        const QSize needed = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view);
        const int gridLine = view->showGrid() ? 1 : 0;
        EXPECT_GE(view->columnWidth(column), needed.width() + gridLine) << text.toStdString();
    }
}

}  // namespace testsupport
