// The page control: a tab strip with owner-drawn tabs over pages that parent other controls,
// and the event of entering a page.
#pragma once

#include "platform/ui/control.h"

#include <QRect>

namespace ui {

// A page control: a tab strip that takes the focus (Left and Right then switch tabs) and draws
// its own captions through onDrawTab; each page is a parent for controls.
class PageControl : public Control {
public:
    PageControl(Form& form, QWidget* parent, const QString& name);
    // Adds a page with a caption; returns its widget, the parent for its controls.
    QWidget* addPage(const QString& name, const QString& caption);
    int pageCount() const;
    QString pageCaption(int index) const;
    QWidget* page(int index) const;
    int activeIndex() const;
    void setActiveIndex(int index);
    // Focuses the tab strip.
    void focusTabs();

    // Draws one tab: the painter hooks of the owner-drawn tabs.
    struct TabCanvas {
        QColor fontColor;
        QColor brushColor;
    };
    // Called for each tab before drawing: (index, rect, active, canvas). The control then fills
    // rect (inside the style's outline) with canvas.brushColor and writes the caption at 6 px
    // right and 3 px down in fontColor.
    std::function<void(int index, const QRect& rect, bool active, TabCanvas& canvas)> onDrawTab;
    // Called when the focus comes into a page from outside it by the keyboard or a move of the
    // program, not by a mouse click inside the page: (index).
    std::function<void(int index)> onPageEnter;
    // The font colour the last drawing used for each tab (for tests).
    QColor drawnTabColor(int index) const;
};

}  // namespace ui
