// Mirta's main window: the bottom hint line, the page control and every tab's controls, start-up.
#include "mirta/mirta_form.h"

#include "framework/csv_transfer.h"
#include "mirta/traits.h"
#include "platform/sys/checked.h"

#include <QWidget>

namespace mirta {

namespace {

constexpr int kFieldHeight = 31;
// The client area is wide enough that every grid shows all its columns at their widest values
// and every panel its widest amounts in the 23-pixel font; it fits a 1280 x 800 screen.
constexpr int kClientWidth = 1272;
constexpr int kClientHeight = 720;
constexpr int kPageWidth = kClientWidth - 8;
// The grids' cells are in a smaller face than their titles, so that a row of amounts fits.
constexpr int kGridPx = 19;
// The room of an amount field for the 11 characters of -2147483648 in the 23-pixel font.
constexpr int kAmountWidth = 136;
// The room of a balance or total label for the 14 characters of -2,147,483,648.
constexpr int kBalanceWidth = 164;
// The room of a rate label for the 11 characters of -2147483648.
constexpr int kRateWidth = 128;

// A run-time label showing its own name until the first activation replaces it.
ui::Label* nameLabel(ui::Label* l, int left, int top, int width, int height, int px,
                     ui::TextAlign align = ui::TextAlign::Left) {
    l->setFont(ui::programFont(px));
    l->setBounds(left, top, width, height);
    l->setAlignment(align);
    return l;
}

}  // namespace

framework::ProgramTraits TMirtaF::programTraits(TMirtaF* self) {
    framework::ProgramTraits t = mirta::programTraits();
    for (framework::TableSeed& s : t.tables) {
        if (s.table == QLatin1String("AUYDD") || s.table == QLatin1String("AUYMM"))
            s.refresh = [self] { self->ud1P(1); };
        else if (s.table == QLatin1String("AUYYS"))
            s.refresh = [self] {
                // Before the first header refresh the forecast's account field still shows its name.
                self->swh = accountFilter(sys::tryToInt(self->y01idE->text()).value_or(1));
                self->uq3Y(1);
            };
        else if (s.table == QLatin1String("AUYKZL"))
            s.refresh = [self] { self->ud4Z(1); };
    }
    return t;
}

TMirtaF::TMirtaF() : EntryForm(programTraits(this), QStringLiteral("MirtaF"), QStringLiteral("MirtaF")) {
    buildWindow();
}

TMirtaF::~TMirtaF() {
    if (tdm_) tdm_->q4Z.removeListener(listChanges_);
}

void TMirtaF::attach(Tdm& d) {
    tdm_ = &d;
    attachDataModule(d);
    dg1D = make<ui::DbGrid>(u1ts, QStringLiteral("dg1D"), d.q1D);
    dg1D->setBounds(0, 48, kPageWidth, 240);
    dg1D->setAlign(ui::Align::Top);
    // The monthly grid fills what the daily grid and the panels leave; it is made after them.
    k2P->setAlign(ui::Align::Top);
    dg2M = make<ui::DbGrid>(u1ts, QStringLiteral("dg2M"), d.q2M);
    dg2M->setAlign(ui::Align::Client);
    dg3Y = make<ui::DbGrid>(u2ts, QStringLiteral("dg3Y"), d.q3Y);
    dg3Y->setAlign(ui::Align::Client);
    dg4Z = make<ui::DbGrid>(u3ts, QStringLiteral("dg4Z"), d.q4Z);
    dg4Z->setAlign(ui::Align::Client);
    wireRecordTab();
    wireForecastTab();
    wireAccountTab();
    // A rate is a 32-bit number like the amounts; its column shows the widest whole.
    const std::pair<ui::DbGrid*, const char*> rates[] = {{dg1D, "UYR"}, {dg2M, "UR"}, {dg3Y, "YUR"}};
    for (const auto& [grid, field] : rates) grid->setColumnWidest(QString::fromUtf8(field), QStringLiteral("-2147483648"));
    for (ui::DbGrid* g : {dg1D, dg2M, dg3Y, dg4Z}) g->setCellFont(ui::programFont(kGridPx));
    // The daily grid shows whole rows in the room it has.
    dg1D->fitWholeRows(240);
    // A cell stored in the account grid shows at once in the headers.
    listChanges_ = d.q4Z.addChangeListener([this] { followAccountList(); });
    markChartFields({k01idE, y01idE});
    pc->onPageEnter = [this](int index) {
        ui::Control* first[] = {k01idE, y01idE, z12znmE, c3wtB};
        if (index >= 0 && index < 4) first[index]->setFocus();
    };
    form_.setTabOrder({k01idE, k03ymE, k13dtE, k14ugE, k15ngE, k16hgE, k20tyoE, k21rgB, k33ymE, k34ugE, k35ngE,
                       k36hgE, k39tyoE, k40rgB, dg1D, dg2M, y01idE, y03ymE, y05ycB, dg3Y, z12znmE, z13bnmE,
                       z14lvE, z15vnmE, z16mtnE, z17midE, z18psE, z19nbkE, z20stE, z21syE, z22idE, z23tyE,
                       z24rgB, dg4Z, c3wtB, c3rdB, c4wtB, c4rdB, c5wtB, c5rdB, c6wtB, c6rdB});
}

QString TMirtaF::startupMarkerText() const { return k01idE->text(); }
QString TMirtaF::startupMarkerDesign() const { return QStringLiteral("k01idE"); }

void TMirtaF::startupSteps() {
    ud4Z(1);
    ud1P(1);
    ud4Z(1);
    pc->setActiveIndex(0);
    k01idE->setFocus();
}

void TMirtaF::pcDrawTab(int, const QRect&, bool active, ui::PageControl::TabCanvas& canvas) {
    drawTabCaption(active, canvas);
}

QColor TMirtaF::dg1DDrawColumnCell(int, int, bool currentRow) { return currentRowColor(currentRow); }
QColor TMirtaF::dg2MDrawColumnCell(int, int, bool currentRow) { return currentRowColor(currentRow); }
QColor TMirtaF::dg3YDrawColumnCell(int, int, bool currentRow) { return currentRowColor(currentRow); }
QColor TMirtaF::dg4ZDrawColumnCell(int, int, bool currentRow) { return currentRowColor(currentRow); }

// ---------------------------------------------------------------- layout

void TMirtaF::buildWindow() {
    form_.setClientBounds(4, 40, kClientWidth, kClientHeight);
    QWidget* client = form_.client();
    client->setFont(ui::programFont(23));

    p1 = make<ui::Panel>(client, QStringLiteral("p1"));
    p1->setBounds(0, kClientHeight - 44, kClientWidth, 44);
    p1->setAlign(ui::Align::Bottom);
    p1->setColor(ui::colors::aqua());
    p1->setBevelInner(ui::Panel::Bevel::Lowered);
    p1->setCaption(QStringLiteral("p1"));
    setHintLine(p1);
    k0BB = make<ui::Button>(p1->widget(), QStringLiteral("k0BB"), QStringLiteral("閉じる"));
    k0BB->setBounds(kClientWidth - 140 - 4, 4, 140, 36);
    k0BB->setAnchorRight();
    k0BB->setTabStop(false);
    k0BB->onClick = [this] { form_.close(); };
    addUndoControls(p1->widget(), kClientWidth - 2 * (140 + 4), 4, 140, 36);

    pc = make<ui::PageControl>(client, QStringLiteral("pc"));
    pc->setAlign(ui::Align::Client);
    setPageControl(pc);
    u1ts = pc->addPage(QStringLiteral("u1ts"), QStringLiteral("運用記録"));
    u2ts = pc->addPage(QStringLiteral("u2ts"), QStringLiteral("運用予測"));
    u3ts = pc->addPage(QStringLiteral("u3ts"), QStringLiteral("口座"));
    u4ts = pc->addPage(QStringLiteral("u4ts"), QStringLiteral("CSV"));
    pc->onDrawTab = [this](int i, const QRect& r, bool active, ui::PageControl::TabCanvas& c) {
        pcDrawTab(i, r, active, c);
    };

    buildRecordTab();
    buildForecastTab();
    buildAccountTab();
    buildCsvTab();
    // Balances and totals show grouped by thousands and whole, up to the 14 characters of
    // -2,147,483,648, in the room the layout gives them.
    for (ui::Label* l : {k04zgL, y04zgL, k17zgL, k18usgL, k37zgL}) {
        l->setGrouped(true);
        l->setShrinkToFit(true);
    }
}

void TMirtaF::buildRecordTab() {
    using TA = ui::TextAlign;
    using IM = ui::InputMode;

    k1P = make<ui::Panel>(u1ts, QStringLiteral("k1P"));
    k1P->setBounds(0, 0, kPageWidth, 48);
    k1P->setAlign(ui::Align::Top);
    QWidget* h = k1P->widget();
    caption(h, QStringLiteral("運用記録"), 6, 10)->setTextColor(ui::colors::blue());
    caption(h, QStringLiteral("口座ID"), 118, 10);
    // The header fields have no input mode of their own: they leave the input method alone.
    k01idE = makeEdit(h, QStringLiteral("k01idE"), 192, 8, 40, kFieldHeight, TA::Left, IM::Unchanged);
    k01idE->setTitle(QStringLiteral("口座ID"));
    caption(h, QStringLiteral("口座名"), 238, 10);
    // The name label holds the 20 characters an account name stores.
    k02knmL = nameLabel(make<ui::Label>(h, QStringLiteral("k02knmL"), QStringLiteral("k02knmL")), 310, 10, 236, 26, 23);
    caption(h, QStringLiteral("前月"), 552, 10);
    k03ymE = makeEdit(h, QStringLiteral("k03ymE"), 602, 8, 96, kFieldHeight, TA::Left, IM::Unchanged);
    k03ymE->setTitle(QStringLiteral("前月"));
    caption(h, QStringLiteral("前月末残高"), 702, 10);
    k04zgL = nameLabel(make<ui::Label>(h, QStringLiteral("k04zgL"), QStringLiteral("k04zgL")), 822, 10, kBalanceWidth, 26, 23,
                       TA::Right);

    // The monthly panel at the bottom; the daily grid and panel go under the header in attach().
    k3P = make<ui::Panel>(u1ts, QStringLiteral("k3P"));
    k3P->setBounds(0, 0, kPageWidth, 68);
    k3P->setAlign(ui::Align::Bottom);
    QWidget* m = k3P->widget();
    caption(m, QStringLiteral("月次記録"), 4, 2)->setTextColor(ui::colors::blue());
    k30ModL = make<ui::Label>(m, QStringLiteral("k30ModL"), QStringLiteral("新規"));
    nameLabel(k30ModL, 4, 32, 60, 32, 27)->setTextColor(ui::colors::red());
    k31cntL = nameLabel(make<ui::Label>(m, QStringLiteral("k31cntL"), QStringLiteral("k31cntL")), 66, 30, 76, 18, 17);
    k32kidL = nameLabel(make<ui::Label>(m, QStringLiteral("k32kidL"), QStringLiteral("k32kidL")), 66, 48, 76, 18, 17);
    struct MonthField {
        ui::Edit** edit;
        const char* name;
        const char* title;
        int left, width;
        IM mode;
    };
    const MonthField monthFields[] = {
        {&k33ymE, "k33ymE", "年月", 144, 90, IM::Closed},
        {&k34ugE, "k34ugE", "運用益", 238, kAmountWidth, IM::Unchanged},
        {&k35ngE, "k35ngE", "入金額", 378, kAmountWidth, IM::Unchanged},
        {&k36hgE, "k36hgE", "出金額", 518, kAmountWidth, IM::Unchanged},
        {&k39tyoE, "k39tyoE", "摘要", 968, 130, IM::HalfKatakana},
    };
    for (const MonthField& f : monthFields) {
        caption(m, QString::fromUtf8(f.title), f.left, 4);
        *f.edit = makeEdit(m, QString::fromUtf8(f.name), f.left, 33, f.width, kFieldHeight, TA::Left, f.mode);
        (*f.edit)->setTitle(QString::fromUtf8(f.title));
    }
    caption(m, QStringLiteral("残高"), 660, 4);
    caption(m, QStringLiteral("運率"), 834, 4);
    k37zgL = nameLabel(make<ui::Label>(m, QStringLiteral("k37zgL"), QStringLiteral("k37zgL")), 660, 36, kBalanceWidth,
                       26, 23, TA::Right);
    k38urL = nameLabel(make<ui::Label>(m, QStringLiteral("k38urL"), QStringLiteral("k38urL")), 834, 36, kRateWidth, 26, 23);
    k40rgB = make<ui::Button>(m, QStringLiteral("k40rgB"), QStringLiteral("登録(&R)"));
    k40rgB->setBounds(1106, 33, 100, kFieldHeight);

    k2P = make<ui::Panel>(u1ts, QStringLiteral("k2P"));
    k2P->setBounds(0, 228, kPageWidth, 88);
    QWidget* d = k2P->widget();
    caption(d, QStringLiteral("日次記録"), 4, 2)->setTextColor(ui::colors::blue());
    k10ModL = make<ui::Label>(d, QStringLiteral("k10ModL"), QStringLiteral("新規"));
    nameLabel(k10ModL, 104, 0, 60, 30, 27)->setTextColor(ui::colors::red());
    k11cntL = nameLabel(make<ui::Label>(d, QStringLiteral("k11cntL"), QStringLiteral("k11cntL")), 170, 6, 76, 18, 17);
    k12kidL = nameLabel(make<ui::Label>(d, QStringLiteral("k12kidL"), QStringLiteral("k12kidL")), 250, 6, 76, 18, 17);
    struct DayField {
        ui::Edit** edit;
        const char* name;
        const char* title;
        int left, width;
        IM mode;
    };
    const DayField dayFields[] = {
        {&k13dtE, "k13dtE", "日付", 4, 128, IM::Closed},
        {&k14ugE, "k14ugE", "運用益", 136, kAmountWidth, IM::Unchanged},
        {&k15ngE, "k15ngE", "入金額", 276, kAmountWidth, IM::Unchanged},
        {&k16hgE, "k16hgE", "出金額", 416, kAmountWidth, IM::Unchanged},
        {&k20tyoE, "k20tyoE", "摘要", 1032, 130, IM::HalfKatakana},
    };
    for (const DayField& f : dayFields) {
        caption(d, QString::fromUtf8(f.title), f.left, 29);
        *f.edit = makeEdit(d, QString::fromUtf8(f.name), f.left, 55, f.width, kFieldHeight, TA::Left, f.mode);
        (*f.edit)->setTitle(QString::fromUtf8(f.title));
    }
    caption(d, QStringLiteral("残高"), 556, 29);
    caption(d, QStringLiteral("運用計"), 728, 29);
    caption(d, QStringLiteral("運率"), 898, 29);
    k17zgL = nameLabel(make<ui::Label>(d, QStringLiteral("k17zgL"), QStringLiteral("k17zgL")), 556, 58, kBalanceWidth,
                       26, 23, TA::Right);
    k18usgL = nameLabel(make<ui::Label>(d, QStringLiteral("k18usgL"), QStringLiteral("k18usgL")), 728, 58,
                        kBalanceWidth, 26, 23, TA::Center);
    k19urL = nameLabel(make<ui::Label>(d, QStringLiteral("k19urL"), QStringLiteral("k19urL")), 898, 58, kRateWidth, 26,
                       23, TA::Center);
    k21rgB = make<ui::Button>(d, QStringLiteral("k21rgB"), QStringLiteral("登録(&W)"));
    k21rgB->setBounds(1168, 55, 94, kFieldHeight);
}

void TMirtaF::buildForecastTab() {
    using TA = ui::TextAlign;
    y1P = make<ui::Panel>(u2ts, QStringLiteral("y1P"));
    y1P->setBounds(0, 0, kPageWidth, 88);
    y1P->setAlign(ui::Align::Top);
    QWidget* h = y1P->widget();
    caption(h, QStringLiteral("運用予測"), 6, 10)->setTextColor(ui::colors::blue());
    caption(h, QStringLiteral("口座ID"), 118, 10);
    y01idE = makeEdit(h, QStringLiteral("y01idE"), 192, 8, 40, kFieldHeight, TA::Left, ui::InputMode::Unchanged);
    y01idE->setTitle(QStringLiteral("口座ID"));
    caption(h, QStringLiteral("口座名"), 238, 10);
    // The name label holds the 20 characters an account name stores.
    y02knmL = nameLabel(make<ui::Label>(h, QStringLiteral("y02knmL"), QStringLiteral("y02knmL")), 310, 10, 236, 26, 23);
    caption(h, QStringLiteral("前月"), 552, 10);
    y03ymE = makeEdit(h, QStringLiteral("y03ymE"), 602, 8, 96, kFieldHeight, TA::Left, ui::InputMode::Unchanged);
    y03ymE->setTitle(QStringLiteral("前月"));
    caption(h, QStringLiteral("前月末残高"), 702, 10);
    y04zgL = nameLabel(make<ui::Label>(h, QStringLiteral("y04zgL"), QStringLiteral("y04zgL")), 822, 10, kBalanceWidth, 26, 23,
                       TA::Right);
    y05ycB = make<ui::Button>(h, QStringLiteral("y05ycB"), QStringLiteral("計算(&Y)"));
    y05ycB->setBounds(702, 48, 120, 32);
    y05cntL = nameLabel(make<ui::Label>(h, QStringLiteral("y05cntL"), QStringLiteral("y05cntL")), 832, 56, 120, 20, 17);

    y2P = make<ui::Panel>(u2ts, QStringLiteral("y2P"));
    y2P->setBounds(0, 0, kPageWidth, 60);
    y2P->setAlign(ui::Align::Bottom);
    caption(y2P->widget(), QStringLiteral("上表の利益率、払戻、摘要欄を手修正して計算ボタンをクリックしてください"), 8,
            16);
}

void TMirtaF::buildAccountTab() {
    using TA = ui::TextAlign;
    using IM = ui::InputMode;
    z1P = make<ui::Panel>(u3ts, QStringLiteral("z1P"));
    z1P->setBounds(0, 0, kPageWidth, 40);
    z1P->setAlign(ui::Align::Top);
    caption(z1P->widget(), QStringLiteral("運用口座表編集"), 6, 7)->setTextColor(ui::colors::blue());
    caption(z1P->widget(), QStringLiteral("注意: KID欄は変えないでください"), 220, 7);

    z2P = make<ui::Panel>(u3ts, QStringLiteral("z2P"));
    z2P->setBounds(0, 0, kPageWidth, 136);
    z2P->setAlign(ui::Align::Bottom);
    QWidget* p = z2P->widget();
    z10ModL = make<ui::Label>(p, QStringLiteral("z10ModL"), QStringLiteral("新規"));
    nameLabel(z10ModL, 6, 6, 70, 32, 27)->setTextColor(ui::colors::red());
    z11kidL = nameLabel(make<ui::Label>(p, QStringLiteral("z11kidL"), QStringLiteral("z11kidL")), 6, 44, 76, 18, 17);
    struct Field {
        ui::Edit** edit;
        const char* name;
        const char* title;
        int row, left, width;
        TA align;
        IM mode;
    };
    const Field fields[] = {
        {&z12znmE, "z12znmE", "口座名", 1, 88, 150, TA::Left, IM::Closed},
        {&z13bnmE, "z13bnmE", "ﾌﾞﾗﾝﾄﾞ名", 1, 240, 98, TA::Left, IM::Unchanged},
        {&z14lvE, "z14lvE", "ﾚﾊﾞﾚｯｼﾞ", 1, 340, 86, TA::Center, IM::Unchanged},
        {&z15vnmE, "z15vnmE", "サーバ名", 1, 430, 148, TA::Left, IM::Unchanged},
        {&z16mtnE, "z16mtnE", "MTNo", 1, 582, 56, TA::Center, IM::Unchanged},
        {&z17midE, "z17midE", "MTID", 1, 642, 128, TA::Left, IM::Unchanged},
        {&z18psE, "z18psE", "PASS", 1, 774, 120, TA::Left, IM::Unchanged},
        {&z19nbkE, "z19nbkE", "入金銀行名", 2, 88, 150, TA::Left, IM::HalfKatakana},
        {&z20stE, "z20stE", "支店名", 2, 240, 110, TA::Left, IM::HalfKatakana},
        {&z21syE, "z21syE", "種別", 2, 352, 56, TA::Center, IM::HalfKatakana},
        {&z22idE, "z22idE", "口座番号", 2, 410, 120, TA::Left, IM::Unchanged},
        {&z23tyE, "z23tyE", "摘要", 2, 532, 160, TA::Left, IM::HalfKatakana},
    };
    for (const Field& f : fields) {
        const int top = f.row == 1 ? 2 : 68;
        caption(p, QString::fromUtf8(f.title), f.left, top);
        *f.edit = makeEdit(p, QString::fromUtf8(f.name), f.left, top + 27, f.width, kFieldHeight, f.align, f.mode);
        (*f.edit)->setTitle(QString::fromUtf8(f.title));
    }
    z24rgB = make<ui::Button>(p, QStringLiteral("z24rgB"), QStringLiteral("登録(&R)"));
    z24rgB->setBounds(720, 95, 110, kFieldHeight);
}

void TMirtaF::buildCsvTab() {
    c1P = make<ui::Panel>(u4ts, QStringLiteral("c1P"));
    c1P->setBounds(0, 0, kPageWidth, 84);
    c1P->setAlign(ui::Align::Top);
    caption(c1P->widget(), QStringLiteral("CSVファイル書出読込"), 8, 8)->setTextColor(ui::colors::blue());
    caption(c1P->widget(), QStringLiteral("テーブル    |ディレクトリ| ファイル名 |(参考:実際のﾃｰﾌﾞﾙ名)"), 8, 48);
    c2P = make<ui::Panel>(u4ts, QStringLiteral("c2P"));
    c2P->setAlign(ui::Align::Client);
    QWidget* p = c2P->widget();
    struct Row {
        const char* text;
        ui::Button** write;
        const char* writeName;
        const char* writeCaption;
        ui::Button** read;
        const char* readName;
        const char* readCaption;
    };
    const Row rowsOfTab[] = {
        {"日別運用明細| 運用\\CSV   |  日別.CSV  | AUYDD |", &c3wtB, "c3wtB", "日別書出(&A)", &c3rdB, "c3rdB",
         "日別読込(&B)"},
        {"月別運用明細| 運用\\CSV   |  月別.CSV  | AUYMM |", &c4wtB, "c4wtB", "月別書出(&C)", &c4rdB, "c4rdB",
         "月別読込(&D)"},
        {"月別運用予想| 運用\\CSV   |  予測.CSV  | AUYYS |", &c5wtB, "c5wtB", "予測書出(&E)", &c5rdB, "c5rdB",
         "予測読込(&F)"},
        {"運用口座表  | 運用\\CSV   |  口座.CSV  | AUYKZL|", &c6wtB, "c6wtB", "口座書出(&G)", &c6rdB, "c6rdB",
         "口座読込(&H)"},
    };
    int mode = 1;
    int top = 12;
    for (const Row& r : rowsOfTab) {
        caption(p, QString::fromUtf8(r.text), 8, top + 4);
        ui::Button* w = make<ui::Button>(p, QString::fromUtf8(r.writeName), QString::fromUtf8(r.writeCaption));
        w->setBounds(584, top, 150, kFieldHeight + 2);
        w->onClick = [this, m = mode] { uq5C(m); };
        ui::Button* rd = make<ui::Button>(p, QString::fromUtf8(r.readName), QString::fromUtf8(r.readCaption));
        rd->setBounds(738, top, 150, kFieldHeight + 2);
        rd->onClick = [this, m = mode + 1] { uq5C(m); };
        *r.write = w;
        *r.read = rd;
        mode += 2;
        top += 50;
    }
    fittedCaption(p, framework::csvFolderSentence(framework::mirtaCsv().folder), 8, top + 20, kPageWidth - 16);
    caption(p, QStringLiteral("読込は既存のﾃﾞｰﾀを消して読込みますので確認の上実行してください"), 8, top + 60);
}

}  // namespace mirta
