// The chart window: what a chart shows (ChartPlan, plain data the programs fill) and the window
// that draws it over Qt Charts, saves it as a PNG file and prints it.
//
// Implemented: lines (solid or dashed) over a date or month axis, bars stacked per category with
// lines over the same categories, a second value axis on the right, Japanese titles in IPAGothic,
// the values of a point shown when the mouse rests on it, Esc (close, the focus back where it
// was), Ctrl+S (PNG into a private folder), Ctrl+P (the print dialog).
// Not implemented: zooming, scrolling, editing points.
#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

class QWidget;
#include <vector>

class QPrinter;

namespace ui {

class Form;

// One series of a chart.
struct ChartSeries {
    enum class Style { Line, Dashed, Bars };
    QString name;
    Style style = Style::Line;
    bool secondAxis = false;      // drawn against the value axis on the right
    std::vector<QPointF> points;  // x as the chart's axis reads it, y the value
};

// What a chart shows.
struct ChartPlan {
    // Days: x counts days from 1970/01/01; Months: the same, each point on its month's first day;
    // Categories: x is the index into categories.
    enum class Axis { Days, Months, Categories };
    QString title;  // the window's title
    Axis axis = Axis::Days;
    QString xTitle, yTitle, y2Title;
    QStringList categories;
    std::vector<ChartSeries> series;
    int decimals = 0;  // decimals of the values shown

    // Whether no series has a point.
    bool empty() const;
    // The text of an x value: a date (yyyy/MM/dd), a month (yyyy/MM) or the category.
    QString xText(double x) const;
    // The text of a point: series name, x text and value, as the mouse shows it.
    QString pointText(const ChartSeries& s, const QPointF& p) const;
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
    // Writes the chart as a PNG file into the save folder (0700) as a new file (0600) named after
    // the window's title and the time; returns its path. Raises sys::FileError naming the path.
    virtual QString savePng() = 0;
    // Draws the chart onto printer's page, scaled to it and centred.
    virtual void print(QPrinter& printer) = 0;
    // The window that is open now, or nullptr.
    static ChartWindow* current();
};

}  // namespace ui
