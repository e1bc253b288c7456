// Helpers the control sources share: palette colours, text alignment, the input method state of a
// field, and the delivery of a key to a key-down handler through the event boundary.
#include "platform/ui/widget_helpers.h"

#include "platform/ui/event_boundary.h"
#include "platform/ui/keys.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <QWidget>
#include <algorithm>

namespace ui::detail {

Qt::Alignment qtAlignment(TextAlign a) {
    switch (a) {
    case TextAlign::Center: return Qt::AlignHCenter;
    case TextAlign::Right: return Qt::AlignRight;
    case TextAlign::Left: break;
    }
    return Qt::AlignLeft;
}

void setPaletteColor(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

void applyInputMode(QWidget* w, InputMode m) {
    // Unchanged and half-width katakana both leave the input method to the user.
    if (m == InputMode::Closed) {
        w->setAttribute(Qt::WA_InputMethodEnabled, false);
        w->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    } else {
        w->setAttribute(Qt::WA_InputMethodEnabled, true);
        w->setInputMethodHints(Qt::ImhNone);
    }
    if (w->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
}

namespace {

// Turns each line break of a line edit's text into one space, keeping the caret where it was.
class OneLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        if (!input.contains(QLatin1Char('\n')) && !input.contains(QLatin1Char('\r'))) return Acceptable;
        QString out;
        out.reserve(input.size());
        int newPos = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c == QLatin1Char('\r') && i + 1 < input.size() && input[i + 1] == QLatin1Char('\n')) {
                if (i + 1 < pos) --newPos;  // CR LF is one break, one space
                continue;
            }
            out += c == QLatin1Char('\r') || c == QLatin1Char('\n') ? QLatin1Char(' ') : c;
        }
        input = out;
        pos = std::min<int>(newPos, static_cast<int>(out.size()));
        return Acceptable;
    }
};

}  // namespace

void keepOneLine(QLineEdit* e) { e->setValidator(new OneLineValidator(e)); }

KeyResult deliverKey(const KeyHandler& handler, QKeyEvent* e, const QString& subject) {
    int key = virtualKey(e->key());
    if (!handler || key == 0) return KeyResult::Passed;
    const int shift = shiftState(e->modifiers());
    // A handler that failed ends the key's processing, as if it had consumed it.
    if (!guarded([&] { handler(key, shift); }, subject)) return KeyResult::Failed;
    return key == 0 ? KeyResult::Consumed : KeyResult::Passed;
}

}  // namespace ui::detail
