// The page control: a tab widget whose strip takes the focus and whose tabs are drawn through
// the program's onDrawTab hook.
#include "platform/ui/page_control.h"

#include "platform/ui/event_boundary.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QTabBar>
#include <QTabWidget>
#include <vector>

namespace ui {

namespace detail {

// The owner-drawn tab strip of a page control.
class TabStrip : public QTabBar {
public:
    // A strip that takes the focus and draws its tabs through owner's onDrawTab.
    TabStrip(PageControl& owner, QWidget* parent);
    std::vector<QColor> drawnColors;  // the font colour of each tab's last drawing

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    PageControl& owner_;
};

// The page control's tab widget, built over a TabStrip.
class PageWidget : public QTabWidget {
public:
    // A tab widget over a new TabStrip, which becomes its focus proxy.
    PageWidget(PageControl& owner, QWidget* parent);
    TabStrip* strip;
};

namespace {

// A caption as shown: "&&" is a literal ampersand, a single '&' marks the access key.
QString withoutMnemonic(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}

}  // namespace

TabStrip::TabStrip(PageControl& owner, QWidget* parent) : QTabBar(parent), owner_(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setDrawBase(true);
}

void TabStrip::paintEvent(QPaintEvent* e) {
    QTabBar::paintEvent(e);
    QPainter p(this);
    p.setFont(font());
    drawnColors.assign(static_cast<std::size_t>(count()), QColor());
    for (int i = 0; i < count(); ++i) {
        const QRect rect = tabRect(i);
        const bool active = i == currentIndex();
        PageControl::TabCanvas canvas{colors::black(), colors::buttonFace()};
        if (owner_.onDrawTab) guarded([&] { owner_.onDrawTab(i, rect, active, canvas); });
        // The style's outline stays visible around the owner's fill.
        p.fillRect(rect.adjusted(2, 2, -2, 0), canvas.brushColor);
        p.setPen(canvas.fontColor);
        const QRect textBox(rect.left() + 6, rect.top() + 3, rect.width() - 6, rect.height() - 3);
        QRect drawn;
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   withoutMnemonic(tabText(i)), &drawn);
        drawnColors[static_cast<std::size_t>(i)] = canvas.fontColor;
        if (active && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = drawn.adjusted(-2, -1, 2, 1);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
}

PageWidget::PageWidget(PageControl& owner, QWidget* parent)
    : QTabWidget(parent), strip(new TabStrip(owner, this)) {
    setTabBar(strip);
}

}  // namespace detail

PageControl::PageControl(Form& form, QWidget* parent, const QString& name)
    : Control(&form, new detail::PageWidget(*this, parent), name) {}

QWidget* PageControl::addPage(const QString& name, const QString& caption) {
    auto* page = new QWidget;
    page->setObjectName(name);
    // Pages show the form's button face rather than the style's lighter pane.
    page->setAutoFillBackground(true);
    static_cast<QTabWidget*>(widget_)->addTab(page, caption);
    return page;
}

int PageControl::pageCount() const { return static_cast<QTabWidget*>(widget_)->count(); }

QString PageControl::pageCaption(int index) const {
    return static_cast<QTabWidget*>(widget_)->tabText(index);
}

QWidget* PageControl::page(int index) const {
    return static_cast<QTabWidget*>(widget_)->widget(index);
}

int PageControl::activeIndex() const { return static_cast<QTabWidget*>(widget_)->currentIndex(); }

void PageControl::setActiveIndex(int index) {
    static_cast<QTabWidget*>(widget_)->setCurrentIndex(index);
}

void PageControl::focusTabs() {
    static_cast<detail::PageWidget*>(widget_)->strip->setFocus(Qt::OtherFocusReason);
}

QColor PageControl::drawnTabColor(int index) const {
    const auto& drawn = static_cast<detail::PageWidget*>(widget_)->strip->drawnColors;
    if (index < 0 || index >= static_cast<int>(drawn.size())) return {};
    return drawn[static_cast<std::size_t>(index)];
}

}  // namespace ui
