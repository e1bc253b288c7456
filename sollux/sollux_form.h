// Sollux's main form: the weather log (天気), the daylight log (日の出) and the CSV tab, over the
// shared record framework.
#pragma once

#include "framework/entry_form.h"
#include "platform/ui/controls.h"
#include "sollux/data.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace sollux {

class TSolluxF : public framework::EntryForm {
public:
    TSolluxF();
    ~TSolluxF() override;

    // Attaches the data module (created after the form) and binds the grids to its queries.
    void attach(Tdm& d);
    Tdm& tdm() const { return *tdm_; }

    // ---- the weather tab
    // Whole-number step: Up +1, Down -1, empty counts as 0.
    void ucNm(QString& st, int key);
    // One-decimal step: Up +0.1, Down -0.1, in the fixed shape 05.5, -00.4, 100.1.
    void ucNmB(QString& st, int key);
    // Weather word cycle 晴 -> 曇 -> 雨 -> 晴 for either key.
    void ucDtn(QString& st, int key);
    // Panel: 1 reset, 2 load the grid's current row for correction.
    void ud1(int id);
    // ATNKI: 1 reload, 2 insert, 3 update, 4 panel to slots, 5 next number.
    void uq1(int id);

    // ---- the daylight tab
    // Works out day length and the changes from the previous record into the labels.
    void ucdl();
    // Leaving the sunset seconds field (hint: its hint): ucdl. A time field that is no whole number
    // refuses the leaving (raised); when it is another field, the focus goes to it instead.
    void leaveSunsetSeconds(const QString& hint);
    // Shows the sunrise, sunset and day length computed for the panel's place and date beside the
    // typed times; a typed time more than five minutes off the computed one shows in red.
    void showSunTimes();
    // F6: fills the six time fields with the computed times and works out the day length.
    void fillSunTimes();
    // Panel: 1 reset, 2 load the grid's current row for correction.
    void ud2(int id);
    // ATNHD: 1 reload, 2 insert, 3 update, 4 panel to slots, 5 next number.
    void uq2(int id);

    // The charts of 天気 (0) and 日の出 (1).
    std::optional<ui::ChartPlan> chartOfPage(int index) override;

    // ---- the CSV tab: 1 write ATNKI, 2 read ATNKI, 3 write ATNHD, 4 read ATNHD.
    void uq3CSV(int id);

    // Drawing: the active tab's caption red, the others black; the current grid row yellow.
    void pcDrawTab(int index, const QRect& rect, bool active, ui::PageControl::TabCanvas& canvas);
    QColor dg1DrawColumnCell(int row, int col, bool currentRow);
    QColor dg2DrawColumnCell(int row, int col, bool currentRow);

    // The controls, named as on the screen.
    ui::Panel *a0P, *b1P, *b2P, *c1P, *c2P, *d1P, *d2P;
    ui::Button* a01BB;
    ui::PageControl* pc;
    QWidget *ts1, *ts2, *ts3;
    ui::DbGrid *dg1, *dg2;
    ui::Label *b10modL, *b11cntL;
    ui::Label* b03fltL;  // says that the weather list is filtered, and how to show it whole
    ui::Edit *b12dtE, *b13tkE, *b14onE, *b15siE, *b16LonE, *b17HonE, *b18atenE, *b19htenE, *b20ytenE, *b21tyoE;
    ui::Button* b22rgB;
    ui::Label *c11cntL, *c21modL;
    ui::Edit *c12tkE, *c13idoE, *c14kdoE, *c25dtE, *c26dhE, *c27dmE, *c28dsE, *c30ihE, *c31imE, *c32isE;
    ui::Label *c29dsL, *c33isL, *c34thL, *c35tmL, *c36tsL, *c37tsL, *c38tssL, *c39dsL, *c40isL, *c41tsL;
    ui::Label *c43dcL, *c44icL, *c45tcL;  // computed sunrise, sunset and day length
    ui::Button* c42rgB;
    ui::Button *d01wtB, *d02rdB, *d03wtB, *d04rdB;

protected:
    QString startupMarkerText() const override;
    QString startupMarkerDesign() const override;
    void startupSteps() override;

private:
    static framework::ProgramTraits programTraits(TSolluxF* self);
    void buildWindow();
    void buildWeatherTab();
    void buildDaylightTab();
    void buildCsvTab();
    void wireWeatherTab();
    void wireDaylightTab();

    Tdm* tdm_ = nullptr;
    QString filterValue_;     // the value bound to the weather list's search filter
    QString filterNote_;      // what the weather list's search filter shows, in words
    QString daylightMemo_;    // the memo of the daylight row under correction
};

}  // namespace sollux
