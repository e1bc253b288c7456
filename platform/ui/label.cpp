// The label: a static text in plain format, whose font may shrink so that a long caption shows
// whole.
#include "platform/ui/label.h"

#include "platform/sys/money_format.h"
#include "platform/ui/widget_helpers.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

namespace ui {

// Keeps the caption as set apart from the text the QLabel shows, which may be grouped by
// thousands. Setting the caption or switching the grouping ends in fitCaption, which measures the
// shown text, not the stored one, to choose the font size.
Label::Label(Form& form, QWidget* parent, const QString& name, const QString& caption)
    : Control(&form, new QLabel(parent), name), caption_(caption) {
    auto* label = static_cast<QLabel*>(widget_);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(caption);
}

void Label::setCaption(const QString& caption) {
    caption_ = caption;
    static_cast<QLabel*>(widget_)->setText(grouped_ ? sys::groupedThousands(caption) : caption);
    fitCaption();
}

void Label::setGrouped(bool on) {
    grouped_ = on;
    // Rebuilds the shown text from the stored caption, so switching grouping off brings the
    // original back.
    setCaption(caption_);
}

QString Label::shownText() const { return static_cast<QLabel*>(widget_)->text(); }

void Label::setShrinkToFit(bool on) {
    // QFontInfo yields a pixel size even for a font set in points, where QFont::pixelSize() is -1.
    fitPx_ = on ? QFontInfo(widget_->font()).pixelSize() : 0;
    fitCaption();
}

void Label::fitCaption() {
    constexpr int kFloorPx = 8;
    if (fitPx_ <= 0) return;
    auto* label = static_cast<QLabel*>(widget_);
    const int room = label->contentsRect().width();
    QFont f = label->font();
    int px = fitPx_;
    // Starting from fitPx_ each time lets a shorter caption grow back. From 12, a text that first
    // fits at 10 stops there; one too wide even at 9 gets 8 unmeasured.
    for (; px > kFloorPx; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(label->text()) <= room) break;
    }
    f.setPixelSize(px);
    if (f != label->font()) label->setFont(f);
    // A smaller caption stands in the middle of the line rather than at its top.
    const Qt::Alignment vertical = px < fitPx_ ? Qt::AlignVCenter : Qt::AlignTop;
    label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask) | vertical);
}

QString Label::caption() const { return caption_; }

void Label::setTextColor(const QColor& c) { detail::setPaletteColor(widget_, QPalette::WindowText, c); }

void Label::setAlignment(TextAlign a) {
    static_cast<QLabel*>(widget_)->setAlignment(detail::qtAlignment(a) | Qt::AlignTop);
}

}  // namespace ui
