// The base of every control (a name, a Qt widget, placement, focus) and what the controls share:
// the handler types, alignments, input modes, the programs' colours and their font.
#pragma once

#include <QColor>
#include <QString>
#include <functional>

class QWidget;
class QFont;

namespace ui {

using Handler = std::function<void()>;
// A key-down handler: key is the virtual-key code (set it to 0 to consume the key), shift the
// shift state flags of keys.h.
using KeyHandler = std::function<void(int& key, int shift)>;

// Colours of the original platform.
namespace colors {
QColor yellow();      // clYellow
QColor window();      // clWindow
QColor buttonFace();  // clBtnFace
QColor aqua();        // clAqua
QColor red();         // clRed
QColor black();       // clBlack
QColor fuchsia();     // clFuchsia (magenta captions)
QColor blue();        // clBlue (section titles)
}

// The programs' fixed-pitch font ("ＭＳ ゴシック", falling back to IPAGothic) at px pixels.
QFont programFont(int px);

enum class Align { None, Top, Bottom, Client };
enum class TextAlign { Left, Center, Right };
// The input method state a field sets when it gets the focus.
enum class InputMode {
    Unchanged,     // leaves the input method as the user has it
    Closed,        // switches it off: digits and dates are typed as they are
    HalfKatakana,  // keeps it available (Linux input methods cannot be forced to half-width katakana)
};
// How a grid column shows its values.
enum class CellFormat {
    Text,    // as stored, left-aligned
    Number,  // as stored, right-aligned
    Money,   // right-aligned, whole numbers grouped by thousands; edited and copied as stored
};

class Form;

// Base of all controls: a name, a Qt widget, focus.
class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const QString& name() const { return name_; }
    QWidget* widget() const { return widget_; }
    // The form the control belongs to.
    Form& form() const { return *form_; }

    // Places the control at (left, top) with the given size, in its parent's coordinates.
    void setBounds(int left, int top, int width, int height);
    // Aligns the control to its parent's top, bottom or the rest (client); height for top/bottom.
    void setAlign(Align a);
    // Keeps the control's present distance from its parent's right edge when the parent resizes.
    void setAnchorRight();
    void setVisible(bool v);
    void setFont(const QFont& f);
    // Moves the keyboard focus to the control; an edit shows its text selected (Edit).
    void setFocus();
    bool focused() const;
    // Whether Tab and Enter moves stop at it.
    void setTabStop(bool on);
    bool tabStop() const;

protected:
    Control(Form* form, QWidget* widget, const QString& name);
    Form* form_;
    QWidget* widget_;
    QString name_;

private:
    friend class Form;  // a form that goes first detaches its controls
};

}  // namespace ui
