// The chart window: what a chart shows (ChartPlan, plain data the programs fill, with the reader
// of another span of dates) and the window that draws it over Qt Charts, moves its span by keys,
// saves it as a PNG file with its points beside it as a CSV file, and prints it.
//
// Implemented: lines (solid or dashed, balances as steps) over a date axis with ticks on whole
// days, months or years, bars stacked per category with lines over the same categories, a second
// value axis on the right, value labels on round steps (amounts with thousands separators),
// Japanese titles in IPAGothic, the legend of the series that have points, the values of a point
// shown when the mouse rests on it, the key help and the count of values left out in the window,
// Left/Right (move the span by half its width), Up/Down and +/- (narrow, widen), Home (all
// records), End (the opening span), Esc (close, the focus back where it was), Ctrl+S (PNG and CSV
// into a private folder), Ctrl+P (the print dialog).
// Not implemented: zooming by the mouse, editing points, moving a chart of categories.
#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPrinter;
class QWidget;

namespace ui {

class Form;

// One series of a chart.
struct ChartSeries {
    enum class Style { Line, Dashed, Bars };
    QString name;
    Style style = Style::Line;
    bool secondAxis = false;      // drawn against the value axis on the right
    std::vector<QPointF> points;  // x as the chart's axis reads it, y the value
    bool steps = false;           // a value holds until the next point (a balance)
};

// What a chart shows.
struct ChartPlan {
    // Days: x counts days from 1970/01/01; Categories: x is the index into categories.
    enum class Axis { Days, Categories };
    QString title;  // the window's and the chart's title: what is shown
    Axis axis = Axis::Days;
    QString xTitle, yTitle, y2Title;
    QStringList categories;
    std::vector<ChartSeries> series;
    int decimals = 0;    // decimals of the values shown
    bool money = false;  // the values are amounts: whole, with thousands separators

    // A date axis: the days shown (both ends included), the days of all records (Home) and the
    // opening span (End).
    double from = 0, to = 0;
    double first = 0, last = 0;
    double openFrom = 0, openTo = 0;
    int skipped = 0;  // values in the span shown that are not numbers, left out
    int outside = 0;  // records dated outside the plausible dates, left out
    // Reads the series (and skipped) of the span from..to; empty for a chart that does not move.
    std::function<void(ChartPlan&)> fill;

    // Whether no series has a point.
    bool empty() const;
    // The text of an x value: a date (yyyy/MM/dd) or the category.
    QString xText(double x) const;
    // The text of a point: x text, series name and value, as the mouse shows it.
    QString pointText(const ChartSeries& s, const QPointF& p) const;
    // The points drawn as the lines of a CSV file: a header line (the x title, then each series
    // with points by name), then one line an x in order with each series' value or nothing.
    QStringList csvLines() const;
    // Moves the span as the window's keys do (Qt key codes: Left, Right, Up, Down, Plus, Minus,
    // Home, End) within first..last; false for another key or a chart that does not move.
    bool moveSpan(int key);
};

// The chart window over a form: a top-level window of its own, modal to the form, showing plan.
// It deletes itself when closed; the focus then goes back to the control that had it.
class ChartWindow {
public:
    // Opens the window; saveFolder is where Ctrl+S writes (created private when missing).
    static ChartWindow* open(Form& owner, const ChartPlan& plan, const QString& saveFolder);

    virtual ~ChartWindow() = default;

    // The window's widget (for tests and rendering).
    virtual QWidget* widget() = 0;
    virtual const ChartPlan& plan() const = 0;
    // The text under the chart: the span shown, what was left out, the keys.
    virtual QString helpText() const = 0;
    // Writes the chart as a PNG file into the save folder (0700) as a new file (0600) named after
    // the window's title and the time, and beside it the same name with ".csv": the points of
    // csvLines() in code page 932 with CR LF; returns the PNG's path. Raises sys::FileError naming
    // the path.
    virtual QString savePng() = 0;
    // Draws the chart onto printer's page, scaled to it and centred.
    virtual void print(QPrinter& printer) = 0;
    // The window that is open now, or nullptr.
    static ChartWindow* current();
};

}  // namespace ui
