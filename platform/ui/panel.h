// The panel: a raised frame with a centred caption and an optional inner bevel, the parent of
// other controls.
#pragma once

#include "platform/ui/control.h"

namespace ui {

// A panel: caption (centred text), colour, a raised outer bevel and an optional inner bevel;
// a parent for other controls.
class Panel : public Control {
public:
    enum class Bevel { None, Raised, Lowered };
    Panel(Form& form, QWidget* parent, const QString& name);
    void setCaption(const QString& caption);
    QString caption() const;
    void setColor(const QColor& c);
    // The bevel drawn inside the raised outer one (none at first).
    void setBevelInner(Bevel b);
    Bevel bevelInner() const;
};

}  // namespace ui
