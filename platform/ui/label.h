// The label: a static text that may shrink its font to fit its width.
#pragma once

#include "platform/ui/control.h"

namespace ui {

// A static text, shown as set or, for an amount, grouped by thousands.
class Label : public Control {
public:
    Label(Form& form, QWidget* parent, const QString& name, const QString& caption);
    void setCaption(const QString& caption);
    QString caption() const;
    void setTextColor(const QColor& c);
    void setAlignment(TextAlign a);
    // Shrinks the font (from the size set last, down to a readable floor) whenever the caption
    // would not fit the label's width, so that a long number shows whole; call after setFont and
    // setBounds.
    void setShrinkToFit(bool on);
    // Shows a caption that is a whole number grouped by thousands ("-1,234,567"); caption()
    // still returns it as set.
    void setGrouped(bool on);
    // The text the label shows.
    QString shownText() const;

private:
    void fitCaption();
    int fitPx_ = 0;  // the pixel size the caption shrinks from; 0 when it does not
    bool grouped_ = false;
    QString caption_;
};

}  // namespace ui
