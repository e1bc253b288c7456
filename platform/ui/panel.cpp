// The panel: a raised frame in the button face colour that draws its caption centred beneath its
// children, with an optional inner bevel.
#include "platform/ui/panel.h"

#include "platform/ui/widget_helpers.h"

#include <QFrame>
#include <QPainter>
#include <qdrawutil.h>

namespace ui {

namespace detail {

// The panel: a frame that draws its caption centred beneath its children.
class PanelWidget : public QFrame {
public:
    // A raised panel in the button face colour.
    explicit PanelWidget(QWidget* parent);
    QString caption;
    Panel::Bevel inner = Panel::Bevel::None;  // drawn just inside the raised outer bevel

protected:
    void paintEvent(QPaintEvent* e) override;
};

PanelWidget::PanelWidget(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    setPaletteColor(this, QPalette::Window, colors::buttonFace());
}

void PanelWidget::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    QPainter p(this);
    if (inner != Panel::Bevel::None)
        qDrawShadePanel(&p, frameRect().adjusted(frameWidth(), frameWidth(), -frameWidth(), -frameWidth()),
                        palette(), inner == Panel::Bevel::Lowered, 1);
    if (caption.isEmpty()) return;
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, caption);
}

}  // namespace detail

Panel::Panel(Form& form, QWidget* parent, const QString& name)
    : Control(&form, new detail::PanelWidget(parent), name) {}

void Panel::setCaption(const QString& caption) {
    auto* w = static_cast<detail::PanelWidget*>(widget_);
    w->caption = caption;
    w->update();
}

QString Panel::caption() const { return static_cast<detail::PanelWidget*>(widget_)->caption; }

void Panel::setColor(const QColor& c) { detail::setPaletteColor(widget_, QPalette::Window, c); }

void Panel::setBevelInner(Bevel b) {
    auto* w = static_cast<detail::PanelWidget*>(widget_);
    w->inner = b;
    const int m = b == Bevel::None ? 0 : 1;
    w->setContentsMargins(m, m, m, m);
    w->update();
}

Panel::Bevel Panel::bevelInner() const { return static_cast<detail::PanelWidget*>(widget_)->inner; }

}  // namespace ui
