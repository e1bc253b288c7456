// Sollux's main window: the bottom hint line, the page control and every tab's controls, start-up.
#include "sollux/sollux_form.h"

#include "framework/csv_transfer.h"

#include <QFont>
#include <QWidget>

namespace sollux {

namespace {

// Height shared by the entry fields and the buttons of the tabs. The bottom panels are sized
// around it: on the weather tab a field at 82 ends at 113 of 120, on the daylight tab one at 110
// ends at 141 of 152, so a larger value needs taller panels.
constexpr int kFieldHeight = 31;

}  // namespace

// Runs as an argument to the base constructor, before any member of self exists. self may
// therefore only be captured here, not used; the two lambdas that call ud1 and ud2 need the
// controls and the data module, so they must not run before attach.
framework::ProgramTraits TSolluxF::programTraits(TSolluxF* self) {
    framework::ProgramTraits t;
    t.name = QStringLiteral("Sollux");
    t.fullDatabasePath = false;
    // Both prefixes end in a blank, so a table name joined straight on stays a separate word.
    t.dropPrefix = QStringLiteral(" drop table ");
    t.selectAllPrefix = QStringLiteral(" select * from  ");
    t.rebuildClosing = QStringLiteral("読込終了");
    // Both logs are read in record order and by record number (MAX(CNT), where CNT = n); the
    // charts read the records of one place between two dates by (TNAM, DT, CNT).
    t.tables = {
        {QStringLiteral("ATNHD"), 5,
         {"1", "仮地名", "35.68123", "139.76712", "2022/10/05", "05", "58", "17", "47", "17", "49", "53", "-86",
          "11", "52", "36", "-133", "0", "21497", "64253", "42756", "入力例"},
         [self] { self->ud2(1); },
         {{"CNT"}, {"DT", "CNT"}, {"TNAM", "DT", "CNT"}}},
        {QStringLiteral("ATNKI"), 6,
         {"1", "2022/10/05", "仮地名", "21.0", "80", "15", "25", "晴", "晴", "晴", "北東風弱"},
         [self] { self->ud1(1); },
         {{"CNT"}, {"DT", "CNT"}, {"TNAM", "DT", "CNT"}}},
    };
    return t;
}

// Builds every control except the two grids. Those need the queries of the data module, which is
// created after the form, so attach makes them.
TSolluxF::TSolluxF() : EntryForm(programTraits(this), QStringLiteral("SolluxF"), QStringLiteral("8")) {
    buildWindow();
}

TSolluxF::~TSolluxF() = default;

// Second half of construction, once the data module exists. Only the pointer is kept, so d has to
// outlive the form's use of it. The grids go on pages that buildWindow has already made.
void TSolluxF::attach(Tdm& d) {
    tdm_ = &d;
    attachDataModule(d);
    dg1 = make<ui::DbGrid>(ts1, QStringLiteral("dg1"), d.q1);
    dg2 = make<ui::DbGrid>(ts2, QStringLiteral("dg2"), d.q2);
    // Client alignment gives each grid the space its tab's top and bottom panels leave.
    dg1->setAlign(ui::Align::Client);
    dg2->setAlign(ui::Align::Client);
    // Both grids must exist before either tab is wired: wireDaylightTab sets one tab order for the
    // whole form, naming dg1, dg2 and the CSV buttons along with the fields.
    wireWeatherTab();
    wireDaylightTab();
    markChartFields({b12dtE, c12tkE});
}

// The label is built with its own name as caption and ud2(1) empties it, so this text equals
// startupMarkerDesign until the daylight tab has been reset for the first time.
QString TSolluxF::startupMarkerText() const { return c11cntL->caption(); }
// Has to stay the same literal as the caption buildDaylightTab gives c11cntL, or the two marker
// texts would differ from the start.
QString TSolluxF::startupMarkerDesign() const { return QStringLiteral("c11cntL"); }

// Needs attach to have run, as ud2(1) reads the daylight query. That reset also replaces the
// control names that stand as text in the daylight fields since they were built.
void TSolluxF::startupSteps() {
    ud1(1);
    ud2(1);
    pc->setActiveIndex(0);
    // The page handler set in wireDaylightTab moves the focus for page 1 only, so the first field
    // of page 0 gets it here, after the resets and the page change.
    b12dtE->setFocus();
}

// Index and rectangle are ignored: a tab's look depends only on whether it is the active one.
void TSolluxF::pcDrawTab(int, const QRect&, bool active, ui::PageControl::TabCanvas& canvas) {
    drawTabCaption(active, canvas);
}

// Row and column are ignored, so the cells of one row share a colour and the current row stands
// out as a whole.
QColor TSolluxF::dg1DrawColumnCell(int, int, bool currentRow) {
    return currentRowColor(currentRow);
}

QColor TSolluxF::dg2DrawColumnCell(int, int, bool currentRow) {
    return currentRowColor(currentRow);
}

// ---------------------------------------------------------------- layout

void TSolluxF::buildWindow() {
    // The fixed positions below are worked out for this client size: the bottom line, 40 high,
    // starts at 633 - 40 = 593.
    form_.setClientBounds(190, 120, 902, 633);
    QWidget* client = form_.client();
    client->setFont(ui::programFont(23));

    a0P = make<ui::Panel>(client, QStringLiteral("a0P"));
    a0P->setBounds(0, 593, 902, 40);
    a0P->setAlign(ui::Align::Bottom);
    a0P->setColor(ui::colors::aqua());
    a0P->setBevelInner(ui::Panel::Bevel::Lowered);
    a0P->setCaption(QStringLiteral("a0P"));
    setHintLine(a0P);
    a01BB = make<ui::Button>(a0P->widget(), QStringLiteral("a01BB"), QStringLiteral("閉じる"));
    a01BB->setBounds(902 - 130 - 8, 7, 130, 25);
    // Keeps the gap of 8 to the right edge when the window is widened.
    a01BB->setAnchorRight();
    a01BB->setTabStop(false);
    a01BB->onClick = [this] { form_.close(); };
    // One button slot further left: 902 - 2 * 138 = 626, and 626 + 130 = 756 leaves a gap of 8
    // before the close button at 764.
    addUndoControls(a0P->widget(), 902 - 2 * (130 + 8), 7, 130, 25);

    pc = make<ui::PageControl>(client, QStringLiteral("pc"));
    pc->setAlign(ui::Align::Client);
    setPageControl(pc);
    // The order of these calls fixes the page indexes: 0 weather, 1 daylight, 2 CSV. chartOfPage,
    // the onPageEnter handler and startupSteps use the bare numbers, so a page put in between
    // would shift them.
    ts1 = pc->addPage(QStringLiteral("ts1"), QStringLiteral("天気"));
    ts2 = pc->addPage(QStringLiteral("ts2"), QStringLiteral("日の出"));
    ts3 = pc->addPage(QStringLiteral("ts3"), QStringLiteral("CSV"));
    pc->onDrawTab = [this](int i, const QRect& r, bool active, ui::PageControl::TabCanvas& c) {
        pcDrawTab(i, r, active, c);
    };

    // These need the pages made above, and fill the control pointers that attach, the wiring and
    // the resets rely on.
    buildWeatherTab();
    buildDaylightTab();
    buildCsvTab();
}

void TSolluxF::buildWeatherTab() {
    b1P = make<ui::Panel>(ts1, QStringLiteral("b1P"));
    b1P->setBounds(0, 0, 894, 72);
    b1P->setAlign(ui::Align::Top);
    caption(b1P->widget(), QStringLiteral("室温天気の記録"), 8, 6);
    b03fltL = make<ui::Label>(b1P->widget(), QStringLiteral("b03fltL"), QString());
    b03fltL->setFont(ui::programFont(17));
    b03fltL->setTextColor(ui::colors::red());
    b03fltL->setBounds(200, 10, 894 - 208, 22);
    caption(b1P->widget(),
            QStringLiteral("定時の室温湿度 |最低最高気温|  天気       表中 F3ｷｰでﾃﾞｰﾀ修正します"), 8, 40);

    // Anchored to the bottom, with the positions inside counted from the panel's own top; the grid
    // later fills the space between b1P and this panel.
    b2P = make<ui::Panel>(ts1, QStringLiteral("b2P"));
    b2P->setBounds(0, 0, 894, 120);
    b2P->setAlign(ui::Align::Bottom);
    QWidget* p = b2P->widget();
    b10modL = make<ui::Label>(p, QStringLiteral("b10modL"), QStringLiteral("新規"));
    b10modL->setFont(ui::programFont(30));
    b10modL->setTextColor(ui::colors::red());
    b10modL->setBounds(8, 4, 70, 34);
    b11cntL = make<ui::Label>(p, QStringLiteral("b11cntL"), QStringLiteral("b11cntL"));
    b11cntL->setFont(ui::programFont(17));
    b11cntL->setBounds(84, 10, 80, 20);

    // One row of the entry line. edit points at the form's member, so the loop below can both
    // create the control and store it there.
    struct Field {
        ui::Edit** edit;
        const char* name;
        const char* top;
        const char* bottom;
        int left, width;
        ui::TextAlign align;
        ui::InputMode mode;
    };
    using TA = ui::TextAlign;
    using IM = ui::InputMode;
    // Left positions are absolute: the date takes 8 to 136 and the place starts at 138. Widening a
    // field means moving those to its right.
    const Field fields[] = {
        {&b12dtE, "b12dtE", "", "日付", 8, 128, TA::Left, IM::Closed},
        {&b13tkE, "b13tkE", "", "場所", 138, 100, TA::Center, IM::HalfKatakana},
        {&b14onE, "b14onE", "室内の", "気温", 240, 72, TA::Right, IM::Closed},
        {&b15siE, "b15siE", "", "湿度", 316, 52, TA::Right, IM::Closed},
        {&b16LonE, "b16LonE", "最低", "気温", 370, 52, TA::Right, IM::Closed},
        {&b17HonE, "b17HonE", "最高", "気温", 424, 52, TA::Right, IM::Closed},
        {&b18atenE, "b18atenE", "朝", "天候", 478, 52, TA::Center, IM::HalfKatakana},
        {&b19htenE, "b19htenE", "昼", "天候", 532, 52, TA::Center, IM::HalfKatakana},
        {&b20ytenE, "b20ytenE", "夜", "天候", 586, 52, TA::Center, IM::HalfKatakana},
        {&b21tyoE, "b21tyoE", "", "摘要", 640, 120, TA::Left, IM::HalfKatakana},
    };
    for (const Field& f : fields) {
        // An empty upper line gets no label; its field has just the lower one.
        if (*f.top) caption(p, QString::fromUtf8(f.top), f.left, 34);
        caption(p, QString::fromUtf8(f.bottom), f.left, 57);
        ui::Edit* e = make<ui::Edit>(p, QString::fromUtf8(f.name));
        e->setBounds(f.left, 82, f.width, kFieldHeight);
        e->setAlignment(f.align);
        e->setInputMode(f.mode);
        // The title joins both caption lines, which keeps fields with the same lower line apart:
        // 最低 and 気温 give 最低気温, beside 最高気温 and 室内の気温.
        e->setTitle(QString::fromUtf8(f.top) + QString::fromUtf8(f.bottom));
        e->setColor(ui::colors::window());
        e->setText(QString::fromUtf8(f.name));
        *f.edit = e;
    }
    b22rgB = make<ui::Button>(p, QStringLiteral("b22rgB"), QStringLiteral("登録(&R)"));
    b22rgB->setBounds(780, 82, 100, kFieldHeight);
}

void TSolluxF::buildDaylightTab() {
    c1P = make<ui::Panel>(ts2, QStringLiteral("c1P"));
    c1P->setBounds(0, 0, 894, 110);
    c1P->setAlign(ui::Align::Top);
    QWidget* h = c1P->widget();
    caption(h, QStringLiteral("日の出日の入日長記録"), 8, 6);
    // The caption is the startup marker compared with startupMarkerDesign. Later it holds the
    // record number: empty for a new record, and the CNT that uq2(3) puts into its where clause
    // for a correction.
    c11cntL = make<ui::Label>(h, QStringLiteral("c11cntL"), QStringLiteral("c11cntL"));
    c11cntL->setFont(ui::programFont(17));
    c11cntL->setBounds(260, 10, 90, 20);
    struct Header {
        ui::Edit** edit;
        const char* name;
        const char* title;
        int left;
        ui::InputMode mode;
    };
    // Steps of 124 with fields 120 wide leave 4 between them.
    const Header headers[] = {
        {&c12tkE, "c12tkE", "場所", 400, ui::InputMode::HalfKatakana},
        {&c13idoE, "c13idoE", "緯度", 524, ui::InputMode::Closed},
        {&c14kdoE, "c14kdoE", "経度", 648, ui::InputMode::Closed},
    };
    for (const Header& f : headers) {
        caption(h, QString::fromUtf8(f.title), f.left, 6);
        ui::Edit* e = make<ui::Edit>(h, QString::fromUtf8(f.name));
        e->setBounds(f.left, 34, 120, kFieldHeight);
        e->setInputMode(f.mode);
        e->setTitle(QString::fromUtf8(f.title));
        e->setColor(ui::colors::window());
        e->setText(QString::fromUtf8(f.name));
        *f.edit = e;
    }
    caption(h, QStringLiteral("|    日の出      |     日の入     |    日  長"), 100, 78);

    c2P = make<ui::Panel>(ts2, QStringLiteral("c2P"));
    c2P->setBounds(0, 0, 894, 152);
    c2P->setAlign(ui::Align::Bottom);
    QWidget* p = c2P->widget();
    // The caption is the tab's mode itself, not just a display of it: ucdl, uq2(4) and the c42rgB
    // handler compare it with 新規 and 修正. With any other text the button would do nothing.
    c21modL = make<ui::Label>(p, QStringLiteral("c21modL"), QStringLiteral("新規"));
    c21modL->setFont(ui::programFont(30));
    c21modL->setTextColor(ui::colors::red());
    c21modL->setBounds(8, 4, 70, 34);
    caption(p, QStringLiteral("日付"), 96, 9);
    c25dtE = make<ui::Edit>(p, QStringLiteral("c25dtE"));
    c25dtE->setBounds(148, 6, 130, kFieldHeight);
    c25dtE->setInputMode(ui::InputMode::Closed);
    c25dtE->setTitle(QStringLiteral("日付"));
    c25dtE->setColor(ui::colors::window());
    c25dtE->setText(QStringLiteral("c25dtE"));
    // std::pair deduces const char* for each text, so the three elements share one type although
    // the texts differ in length.
    for (auto [text, left] : {std::pair{"日の出", 8}, std::pair{"日の入", 248}, std::pair{"日長", 488}})
        caption(p, QString::fromUtf8(text), left, 42, 30)->setTextColor(ui::colors::fuchsia());
    // "前日" stands right-aligned over the change labels, leaving room for the computed times.
    caption(p, QStringLiteral("前日"), 184, 48);
    caption(p, QStringLiteral("前日"), 424, 48);
    caption(p, QStringLiteral("前日 前日差の"), 640, 48);
    caption(p, QStringLiteral("時  分  秒   差     時  分  秒   差    時  分  秒    差   差"), 8, 80);

    // target holds the address of either an Edit pointer or a Label pointer, and isEdit alone
    // tells which. The loop casts it back by that flag, so a row with the wrong flag would write
    // through the wrong pointer type.
    struct Cell {
        void* target;
        bool isEdit;
        const char* name;
        int left, width;
        ui::TextAlign align;
        const char* title = "";  // what messages call an edit: its group and its caption
    };
    using TA = ui::TextAlign;
    const Cell cells[] = {
        {&c26dhE, true, "c26dhE", 8, 48, TA::Center, "日の出の時"},
        {&c27dmE, true, "c27dmE", 58, 48, TA::Center, "日の出の分"},
        {&c28dsE, true, "c28dsE", 108, 48, TA::Center, "日の出の秒"},
        {&c29dsL, false, "c29dsL", 158, 72, TA::Right},
        {&c30ihE, true, "c30ihE", 248, 48, TA::Center, "日の入の時"},
        {&c31imE, true, "c31imE", 298, 48, TA::Center, "日の入の分"},
        {&c32isE, true, "c32isE", 348, 48, TA::Center, "日の入の秒"},
        {&c33isL, false, "c33isL", 398, 72, TA::Right},
        // The day length's two changes hold the 6 characters of -86399 each, apart from each
        // other and from the seconds.
        {&c34thL, false, "c34thL", 492, 44, TA::Center}, {&c35tmL, false, "c35tmL", 538, 44, TA::Center},
        {&c36tsL, false, "c36tsL", 584, 44, TA::Center}, {&c37tsL, false, "c37tsL", 622, 80, TA::Right},
        {&c38tssL, false, "c38tssL", 706, 80, TA::Right},
    };
    for (const Cell& c : cells) {
        const QString name = QString::fromUtf8(c.name);
        if (c.isEdit) {
            ui::Edit* e = make<ui::Edit>(p, name);
            e->setBounds(c.left, 110, c.width, kFieldHeight);
            e->setAlignment(c.align);
            e->setInputMode(ui::InputMode::Closed);
            // ucdl passes this title along when it converts the field's text, hence the group in
            // front of the unit: 日の出の時 and 日の入の時 would otherwise both be 時.
            e->setTitle(QString::fromUtf8(c.title));
            e->setColor(ui::colors::window());
            e->setText(name);
            *static_cast<ui::Edit**>(c.target) = e;
        } else {
            ui::Label* l = make<ui::Label>(p, name, name);
            l->setBounds(c.left, 114, c.width, 26);
            l->setAlignment(c.align);
            *static_cast<ui::Label**>(c.target) = l;
        }
    }
    // The small figures say what they are: the times computed for the place and date, red when
    // the typed time is more than five minutes off; and the three times in seconds.
    caption(p, QStringLiteral("計算(時:分:秒) 赤は入力と5分超の差"), 290, 10, 17);
    caption(p, QStringLiteral("秒数"), 582, 10, 17);
    // ucdl writes sunrise, sunset and day length in seconds here, 05:58:17 being 5 * 3600 + 58 *
    // 60 + 17 = 21497. uq2(4) reads the captions back as slots 29 to 31, so they are record data
    // and must stay plain numbers.
    const std::pair<ui::Label**, std::pair<const char*, int>> small[] = {
        {&c39dsL, {"c39dsL", 600}}, {&c40isL, {"c40isL", 672}}, {&c41tsL, {"c41tsL", 744}}};
    for (const auto& [target, place] : small) {
        ui::Label* l = make<ui::Label>(p, QString::fromUtf8(place.first), QString::fromUtf8(place.first));
        l->setFont(ui::programFont(17));
        l->setBounds(place.second, 8, 70, 20);
        l->setAlignment(ui::TextAlign::Right);
        *target = l;
    }
    // The computed sunrise, sunset and day length, each beside its magenta caption.
    const std::pair<ui::Label**, std::pair<const char*, int>> computed[] = {
        {&c43dcL, {"c43dcL", 104}}, {&c44icL, {"c44icL", 344}}, {&c45tcL, {"c45tcL", 554}}};
    // Filled by showSunTimes, which also sets their colour, and not copied to the slots by uq2(4),
    // so they can be formatted freely.
    for (const auto& [target, place] : computed) {
        ui::Label* l = make<ui::Label>(p, QString::fromUtf8(place.first), QString::fromUtf8(place.first));
        l->setFont(ui::programFont(17));
        // Width 76 ends each label just before the 前日 caption to its right: 104 + 76 = 180 against
        // 184, 344 + 76 = 420 against 424.
        l->setBounds(place.second, 50, 76, 20);
        *target = l;
    }
    // Its click handler is set in wireDaylightTab and picks insert or correction from the caption
    // of c21modL.
    c42rgB = make<ui::Button>(p, QStringLiteral("c42rgB"), QStringLiteral("登録(&R)"));
    c42rgB->setBounds(792, 110, 96, kFieldHeight);
}

void TSolluxF::buildCsvTab() {
    d1P = make<ui::Panel>(ts3, QStringLiteral("d1P"));
    d1P->setBounds(0, 0, 894, 90);
    d1P->setAlign(ui::Align::Top);
    caption(d1P->widget(), QStringLiteral("CSVﾌｧｲﾙの読書"), 8, 10);
    // Takes the folder from the same solluxCsv() that uq3CSV hands to the transfer, so the
    // sentence follows a change there. The width leaves 8 on either side.
    fittedCaption(d1P->widget(), framework::csvFolderSentence(framework::solluxCsv().folder), 8, 48, 894 - 16);
    d2P = make<ui::Panel>(ts3, QStringLiteral("d2P"));
    d2P->setAlign(ui::Align::Client);
    QWidget* p = d2P->widget();
    caption(p, QStringLiteral("ﾃｰﾌﾞﾙ        |ﾃﾞｨﾚｸﾄﾘ   | ﾌｧｲﾙ名 | 実際のﾃｰﾌﾞﾙ名(参考)"), 8, 16);
    // This row and the next are fixed texts; a change in solluxCsv() does not reach them.
    caption(p, QStringLiteral("天気記録ﾃｰﾌﾞﾙ|\\天気\\CSV\\|天気.CSV| ATNKI"), 8, 66);
    caption(p, QStringLiteral("日長記録ﾃｰﾌﾞﾙ|\\天気\\CSV\\|日長.CSV| ATNHD"), 8, 116);
    // The last number is the id for uq3CSV: odd ones write, even ones read, 1 and 2 for the
    // weather table, 3 and 4 for daylight. uq3CSV resets a tab on 2 or 4, so renumbering has to be
    // done in both places.
    const std::tuple<ui::Button**, const char*, const char*, int, int, int> buttons[] = {
        {&d01wtB, "d01wtB", "書出(&A)", 560, 62, 1}, {&d02rdB, "d02rdB", "読込(&B)", 700, 62, 2},
        {&d03wtB, "d03wtB", "書出(&C)", 560, 112, 3}, {&d04rdB, "d04rdB", "読込(&D)", 700, 112, 4}};
    for (const auto& [target, name, text, left, top, mode] : buttons) {
        ui::Button* b = make<ui::Button>(p, QString::fromUtf8(name), QString::fromUtf8(text));
        b->setBounds(left, top, 130, kFieldHeight);
        // m is a copy made for this button, because the handler runs long after the loop and its
        // table are gone.
        b->onClick = [this, m = mode] { uq3CSV(m); };
        *target = b;
    }
}

}  // namespace sollux
