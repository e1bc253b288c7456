// Whether grids and labels show their texts whole, measured as the item delegate and the label lay
// them out.
#include "tests/support/grid_widths.h"

#include "platform/sys/money_format.h"
#include "platform/ui/query_model.h"

#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace testsupport {

namespace {

// The width a cell holding text asks for, as the view's item delegate measures it, and the line.
int neededWidth(const QTableView* view, const QString& text) {
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.text = text;
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const QSize needed = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view);
    return needed.width() + (view->showGrid() ? 1 : 0);
}

QTableView* viewOf(const ui::DbGrid& grid) { return qobject_cast<QTableView*>(grid.widget()); }

const ui::QueryModel* modelOf(const QTableView* view) { return dynamic_cast<const ui::QueryModel*>(view->model()); }

// The rectangle the text of a label takes, in its parent's coordinates.
QRect textRect(const QLabel* l) {
    const QFontMetrics fm(l->font());
    const QRect room = l->contentsRect();
    const int width = fm.horizontalAdvance(l->text());
    int left = room.left();
    if (l->alignment() & Qt::AlignRight) left = room.right() + 1 - width;
    if (l->alignment() & Qt::AlignHCenter) left = room.left() + (room.width() - width) / 2;
    int top = room.top();
    if (l->alignment() & Qt::AlignVCenter) top = room.top() + (room.height() - fm.height()) / 2;
    if (l->alignment() & Qt::AlignBottom) top = room.bottom() + 1 - fm.height();
    return QRect(l->mapTo(l->parentWidget(), QPoint(left, top)), QSize(width, fm.height()));
}

}  // namespace

void expectColumnsHold(const ui::DbGrid& grid, const std::vector<std::pair<QString, QString>>& widest) {
    auto* view = viewOf(grid);
    ASSERT_NE(view, nullptr) << grid.name().toStdString();
    const auto* model = modelOf(view);
    ASSERT_NE(model, nullptr) << grid.name().toStdString();
    for (const auto& [field, text] : widest) {
        SCOPED_TRACE(grid.name().toStdString() + "." + field.toStdString());
        const int column = model->columnOf(field);
        ASSERT_GE(column, 0);
        // A money column shows the value grouped.
        const QString shown = model->fieldFormat(field) == ui::CellFormat::Money ? sys::groupedThousands(text) : text;
        EXPECT_GE(view->columnWidth(column), neededWidth(view, shown)) << shown.toStdString();
    }
}

void expectGridShowsWhole(const ui::DbGrid& grid) {
    auto* view = viewOf(grid);
    ASSERT_NE(view, nullptr) << grid.name().toStdString();
    const auto* model = modelOf(view);
    ASSERT_NE(model, nullptr) << grid.name().toStdString();
    const QFontMetrics header(view->horizontalHeader()->font());
    for (int c = 0; c < model->columnCount(); ++c) {
        SCOPED_TRACE(grid.name().toStdString() + "." + model->fieldName(c).toStdString());
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(view->columnWidth(c), header.horizontalAdvance(title) + 4) << "caption " << title.toStdString();
        for (int r = 0; r < model->rowCount() && r < 50; ++r) {
            const QString text = model->data(model->index(r, c)).toString();
            EXPECT_GE(view->columnWidth(c), neededWidth(view, text)) << "row " << r << " " << text.toStdString();
        }
    }
}

QString columnAlignments(const ui::DbGrid& grid) {
    const auto* model = modelOf(viewOf(grid));
    if (!model || model->rowCount() == 0) return {};
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QVariant a = model->data(model->index(0, c), Qt::TextAlignmentRole);
        const bool right = a.isValid() && (a.value<Qt::Alignment>() & Qt::AlignRight);
        out << model->fieldName(c) + (right ? QStringLiteral(":R") : QStringLiteral(":L"));
    }
    return out.join(QLatin1Char(' '));
}

QString shownRow(const ui::DbGrid& grid, int row) {
    const auto* model = modelOf(viewOf(grid));
    if (!model || row >= model->rowCount()) return {};
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->fieldName(c) + QLatin1Char('=') + model->data(model->index(row, c)).toString();
    return out.join(QLatin1Char(' '));
}

void expectLabelsWhole(QWidget* page) {
    std::vector<QLabel*> labels;
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->isVisibleTo(page) && !l->text().isEmpty() && !l->inherits("QTabBar")) labels.push_back(l);
    for (const QLabel* l : labels) {
        const int width = QFontMetrics(l->font()).horizontalAdvance(l->text());
        EXPECT_LE(width, l->contentsRect().width()) << l->objectName().toStdString() << " \"" << l->text().toStdString() << '"';
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            if (labels[i]->parentWidget() != labels[j]->parentWidget()) continue;
            const QRect a = textRect(labels[i]);
            const QRect b = textRect(labels[j]);
            // On one line: their middles less than half the lower text's height apart.
            if (std::abs(a.center().y() - b.center().y()) * 2 >= std::min(a.height(), b.height())) continue;
            const int gap = a.left() < b.left() ? b.left() - a.right() - 1 : a.left() - b.right() - 1;
            EXPECT_GE(gap, 2) << '"' << labels[i]->text().toStdString() << "\" and \"" << labels[j]->text().toStdString() << '"';
        }
    }
}

}  // namespace testsupport
