// Bolk's main window: the status bar, the bottom hint line, the page control and every tab's
// controls, start-up, and the account list (口座編集) whose grid edits AKZLST directly.
#include "bolk/bolk_form.h"

#include "bolk/traits.h"
#include "framework/csv_transfer.h"
#include "framework/values.h"
#include "platform/sys/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"

#include "platform/sys/checked.h"

#include <QMetaObject>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <tuple>

namespace bolk {

namespace {

constexpr int kFieldHeight = 31;
constexpr int kPageWidth = 894;
constexpr int kDelete = 46;  // the virtual-key code of Delete
// The width of a number column the catalog gives none, in characters: a whole 32-bit number,
// -2147483648 the widest.
constexpr int kNumberChars = 11;
// The font of the balance fields: -2147483648 fits their 128 pixels whole.
constexpr int kBalancePx = 21;

}  // namespace

framework::ProgramTraits TBolkF::programTraits(TBolkF* self) {
    framework::ProgramTraits t = bolk::programTraits();
    for (framework::TableSeed& seed : t.tables)
        if (seed.table == QLatin1String("AKZDTY")) seed.refresh = [self] {
            self->ud1(1);
            self->ud1(2);
        };
    return t;
}

TBolkF::TBolkF() : EntryForm(programTraits(this), QStringLiteral("BolkF"), QStringLiteral("Bolk")) {
    buildWindow();
}

TBolkF::~TBolkF() {
    if (tdm_) {
        tdm_->qkl.removeListener(listListener_);
        tdm_->qkl.removeListener(listChanges_);
    }
}

void TBolkF::attach(Tdm& d) {
    tdm_ = &d;
    attachDataModule(d);
    dg4 = make<ui::DbGrid>(ts5, QStringLiteral("dg4"), d.qgg);
    dg1 = make<ui::DbGrid>(ts1, QStringLiteral("dg1"), d.qkm);
    dg2 = make<ui::DbGrid>(ts2, QStringLiteral("dg2"), d.qzs);
    dg3 = make<ui::DbGrid>(ts3, QStringLiteral("dg3"), d.qkl);
    for (ui::DbGrid* g : {dg1, dg2, dg3, dg4}) g->setAlign(ui::Align::Client);
    dg1->onDrawCell = [this](int row, int col, bool current) { return dg1DrawColumnCell(row, col, current); };
    dg2->onDrawCell = [this](int row, int col, bool current) { return dg2DrawColumnCell(row, col, current); };
    dg3->onDrawCell = [this](int row, int col, bool current) { return dg3DrawColumnCell(row, col, current); };
    dg4->onDrawCell = [this](int row, int col, bool current) { return dg4DrawColumnCell(row, col, current); };
    wireCashTab();
    wireEntriesTab();
    wireSummaryTab();
    wireListTab();
    markChartFields({d12dtE, a01idE, b01dtE});
    form_.setTabOrder({d12dtE, d13sgE, d14ngE, d15zgE, d16tyE, d17rgB, d01czgB, dg4, a01idE, a04rcB, a13dtE,
                       a14kbE, a15hgE, a16ugE, a17zgE, a18tyoE, a19rgB, dg1, b01dtE, b02skB, dg2, dg3, c1mwtB,
                       c2mrdB, c3lwtB, c4lrdB, c5zwtB, c6zrdB, c7wtB, c8rdB});
    // Coming into a page from the tab strip lands on its first control.
    pc->onPageEnter = [this](int index) {
        ui::Control* first[] = {d12dtE, a01idE, b01dtE, dg3, c1mwtB};
        if (index >= 0 && index < 5) first[index]->setFocus();
    };
}

QString TBolkF::startupMarkerText() const { return a01idE->text(); }
QString TBolkF::startupMarkerDesign() const { return QStringLiteral("a01idE"); }

void TBolkF::startupSteps() {
    ud3();
    ud1(1);
    ud1(2);
    ud2();
    ud5(1);
    pc->setActiveIndex(0);
    d12dtE->setFocus();
}

void TBolkF::pcDrawTab(int, const QRect&, bool active, ui::PageControl::TabCanvas& canvas) {
    drawTabCaption(active, canvas);
}

QColor TBolkF::dg1DrawColumnCell(int, int, bool currentRow) { return currentRowColor(currentRow); }
QColor TBolkF::dg2DrawColumnCell(int, int, bool currentRow) { return currentRowColor(currentRow); }
QColor TBolkF::dg3DrawColumnCell(int, int, bool currentRow) { return currentRowColor(currentRow); }
QColor TBolkF::dg4DrawColumnCell(int, int, bool currentRow) { return currentRowColor(currentRow); }

// ---------------------------------------------------------------- account list

void TBolkF::uq3() {
    db::Query& q = tdm().qkl;
    q.close();
    newRow_.reset();
    listTail_ = swh;
    stnm = QStringLiteral("AKZLST");
    ucSql(1);
    q.setSql(sqw);
    q.open();
    sizeFromColumns(q);
    convertListEdits();
    q.first();
}

void TBolkF::sizeFromColumns(db::Query& q) {
    const std::vector<framework::ColumnDef> cols = loadedColumns();
    for (int i = 0; i < q.fieldCount() && i < static_cast<int>(cols.size()); ++i) {
        const framework::ColumnDef& c = cols[static_cast<std::size_t>(i)];
        q.setDisplayWidth(i, c.isText() && c.ln ? *c.ln : (c.dpw > 0 ? c.dpw : kNumberChars));
    }
    alignNumberColumns(q, cols);
}

void TBolkF::ud3() {
    swh = QStringLiteral(" order by KID ");
    uq3();
    ud1(1);
    ud1(2);
}

void TBolkF::reopenList(const QString& kid, int row) {
    db::Query& q = tdm().qkl;
    swh = listTail_;
    uq3();
    if (q.recordCount() == 0) return;
    if (!kid.isEmpty() && q.locate(QStringLiteral("KID"), kid)) return;
    q.setRecNo(std::clamp(row, 0, q.recordCount() - 1));
}

void TBolkF::reloadHeaders(const QStringList& tables) {
    if (tables.contains(QStringLiteral("AKZLST"), Qt::CaseInsensitive) && tdm().qkl.active()) {
        const QString keptTail = swh;
        reopenList(QString(), tdm().qkl.recNo());
        swh = keptTail;
    }
    if (tables.contains(QStringLiteral("LKSZ"), Qt::CaseInsensitive) && tdm().qzs.active()) {
        const int row = tdm().qzs.recNo();
        openSummary();
        if (row >= 0 && tdm().qzs.recordCount() > 0) tdm().qzs.setRecNo(std::min(row, tdm().qzs.recordCount() - 1));
    }
}

void TBolkF::openNewRow() {
    db::Query& q = tdm().qkl;
    const QString kid = nextRecordNumber(QStringLiteral("select Max(KID) as KID from AKZLST"));
    stnm = QStringLiteral("AKZLST");
    swh.clear();
    ucSql(1);
    const QString accounts = sqw;
    QString values;
    for (const framework::ColumnDef& c : loadedColumns())
        values += (values.isEmpty() ? QString() : QStringLiteral(", ")) +
                  (c.name.compare(QLatin1String("KID"), Qt::CaseInsensitive) == 0 ? QStringLiteral(":p0")
                                                                                    : QStringLiteral("NULL"));
    // The new row comes after every account, whatever the list's order.
    QString order = QStringLiteral(" order by ifnull(KID = :p0, 0)");
    const QString tail = listTail_.trimmed();
    const QString orderBy = QStringLiteral("order by");
    if (tail.startsWith(orderBy, Qt::CaseInsensitive)) order += QStringLiteral(", ") + tail.mid(orderBy.size()).trimmed();
    q.close();
    newRow_.reset();
    q.setSql(QStringLiteral("select * from (%1 union all select %2)%3").arg(accounts, values, order));
    q.bindValue(QStringLiteral(":p0"), db::Value::of(std::int64_t{sys::toInt(kid)}));
    q.open();
    sizeFromColumns(q);
    q.last();
    newRow_ = NewRow{kid, false};
}

bool TBolkF::onNewRow() const {
    const db::Query& q = tdm().qkl;
    return newRow_ && q.active() && q.recNo() == q.recordCount() - 1;
}

void TBolkF::storeNewRow() {
    if (!onNewRow() || newRow_->stored) return;
    const QString kid = newRow_->kid;
    describeStep(QStringLiteral("口座 %1 の追加").arg(kid));
    inWriteTransaction([this, &kid] {
        // Another window may have taken the id meanwhile.
        db::Statement taken = dm().csq.prepare(QStringLiteral("select count(*) from AKZLST where KID = :p0"));
        taken.bind(1, db::Value::of(std::int64_t{sys::toInt(kid)}));
        if (taken.next() && taken.text(0) != "0")
            throw sys::ConversionError(
                QStringLiteral("KID: %1 は既に使われています。行を抜けて、もう一度下の行を開いてください").arg(kid));
        sa.clear(11, 17);
        sa(11) = kid;
        stnm = QStringLiteral("AKZLST");
        ucSql(2);
        uexSql();
    });
    newRow_->stored = true;
}

void TBolkF::endNewRow() {
    if (!newRow_ || dg3->hasPendingEdit()) return;
    db::Query& q = tdm().qkl;
    const int kidAt = q.fieldIndex(QStringLiteral("KID"));
    // The account the user is on: the current row's, or for a new row left untouched the last
    // account above it.
    int row = q.recNo();
    if (onNewRow() && !newRow_->stored) --row;
    reopenList(row >= 0 ? q.valueAt(row, kidAt) : QString(), std::max(row, 0));
}

void TBolkF::convertListEdits() {
    // KID and SD hold whole numbers, a KID names one account only; the other columns are stored
    // as a registration stores them. A cell typed in the new row makes it an account first.
    auto whole = [](const QString& column, const QString& text) {
        const std::optional<std::int32_t> n = sys::tryToInt(text.trimmed());
        if (!n)
            throw sys::ConversionError(column, QStringLiteral("%1 は整数ではありません").arg(text),
                                       QStringLiteral("半角の数字で入力してください"));
        return *n;
    };
    for (const framework::ColumnDef& c : loadedColumns()) {
        const QString name = c.name.toUpper();
        ui::DbGrid::Converter convert;
        if (name == QLatin1String("KID")) {
            convert = [this, whole](const QString& text) {
                const std::int32_t kid = whole(QStringLiteral("KID"), text);
                db::Query& q = tdm().qkl;
                const int row = q.recNo();
                if (row < 0 || q.valueAt(row, q.fieldIndex(QStringLiteral("KID"))) != QString::number(kid)) {
                    db::Statement taken =
                        dm().csq.prepare(QStringLiteral("select count(*) from AKZLST where KID = :p0"));
                    taken.bind(1, db::Value::of(std::int64_t{kid}));
                    if (taken.next() && taken.text(0) != "0")
                        throw sys::ConversionError(QStringLiteral("KID"), QStringLiteral("%1 はほかの口座が使っています").arg(kid),
                                                   QStringLiteral("使われていない番号にしてください"));
                }
                return db::Value::of(std::int64_t{kid});
            };
        } else if (name == QLatin1String("SD")) {
            convert = [whole](const QString& text) { return db::Value::of(std::int64_t{whole(QStringLiteral("SD"), text)}); };
        } else {
            convert = [c](const QString& text) {
                return framework::convertValue(text, c.conversionKind(), c.cutLength(), c.name).value;
            };
        }
        dg3->setColumnConverter(c.name, [this, convert](const QString& text) {
            db::Value v = convert(text);
            storeNewRow();
            return v;
        });
    }
}

void TBolkF::wireListTab() {
    dg3->setColumns({{"KID", ""}, {"SD", ""}, {"SYU", "種別"}, {"KNAM", "口座名"}, {"TNO", "支店番号"},
                     {"KZNO", "口座番号"}, {"BKO", "備考"}});
    // The id and the group show under their own names; messages name them as the user knows them.
    dg3->setColumnCaption(QStringLiteral("KID"), QStringLiteral("口座ID"));
    dg3->setColumnCaption(QStringLiteral("SD"), QStringLiteral("区分"));
    for (const char* f : {"KID", "SD", "TNO", "KZNO"})
        dg3->setColumnInputMode(QString::fromUtf8(f), ui::InputMode::Closed);
    for (const char* f : {"SYU", "KNAM", "BKO"})
        dg3->setColumnInputMode(QString::fromUtf8(f), ui::InputMode::HalfKatakana);
    // A new row left for another row (a click) goes when the grid has finished the move.
    listListener_ = tdm().qkl.addCursorListener([this] {
        if (newRow_ && !onNewRow())
            QMetaObject::invokeMethod(form_.widget(), [this] { ui::guarded([this] { endNewRow(); }); },
                                      Qt::QueuedConnection);
    });
    // A cell stored in the list shows at once in the entry tab's header.
    listChanges_ = tdm().qkl.addChangeListener([this] { followAccountList(); });
    dg3->onExit = [this] { endNewRow(); };
    dg3->onKeyDown = [this](int& key, int shift) {
        db::Query& q = tdm().qkl;
        const bool untouched = onNewRow() && !newRow_->stored;
        if (key == ui::vk::Down && shift == ui::ssNone && q.active() && q.recNo() == q.recordCount() - 1) {
            // Below the last account a new row opens; it becomes an account when a cell of it is
            // typed, and goes again when left untouched.
            key = 0;
            if (!untouched) openNewRow();
        } else if (untouched && ((key == ui::vk::Up && shift == ui::ssNone) || key == ui::vk::Escape ||
                                 (key == kDelete && shift == ui::ssCtrl))) {
            key = 0;
            endNewRow();
        } else if (key == kDelete && shift == ui::ssCtrl && q.active() && q.recordCount() > 0) {
            key = 0;
            const int row = q.recNo();
            if (!ui::dialogs().question(deleteQuestion(q, row))) return;
            QString where;
            for (int f = 0; f < q.fieldCount(); ++f)
                where += QStringLiteral("%1%2 is :p%3").arg(f ? QStringLiteral(" and ") : QString(), q.column(f).name).arg(f);
            describeStep(QStringLiteral("口座 %1 の削除").arg(q.valueAt(row, q.fieldIndex(QStringLiteral("KID")))));
            inWriteTransaction([&] {
                db::Statement del = dm().csq.prepare(
                    QStringLiteral("delete from AKZLST where rowid = (select rowid from AKZLST where %1 limit 1)").arg(where));
                for (int f = 0; f < q.fieldCount(); ++f)
                    del.bind(f + 1, q.isNullAt(row, f) ? db::Value::null() : db::Value::of(q.valueAt(row, f)));
                del.execute();
            });
            // The cursor stays where the deleted account stood: on the next one, or the last.
            reopenList(QString(), row);
            followAccountList();
        }
    };
}

QString TBolkF::deleteQuestion(const db::Query& q, int row) const {
    // The account as the grid shows it: its number, then its name and account number by caption.
    QString which;
    for (const char* f : {"KID", "KNAM", "KZNO"}) {
        const std::optional<int> field = q.findField(QString::fromUtf8(f));
        if (!field || q.isNullAt(row, *field)) continue;
        if (!which.isEmpty()) which += QStringLiteral("  ");
        which += dg3->columnTitle(QString::fromUtf8(f)) + QLatin1Char(' ') + q.valueAt(row, *field);
    }
    return QStringLiteral("レコードを削除しますか?\n") + which;
}

// ---------------------------------------------------------------- layout

void TBolkF::buildWindow() {
    form_.setClientBounds(190, 120, 902, 633);
    QWidget* client = form_.client();
    client->setFont(ui::programFont(23));

    StatusBar1 = make<ui::StatusBar>(client, QStringLiteral("StatusBar1"));
    StatusBar1->setBounds(0, 614, 902, 19);
    StatusBar1->setAlign(ui::Align::Bottom);

    a0P = make<ui::Panel>(client, QStringLiteral("a0P"));
    a0P->setBounds(0, 570, 902, 44);
    a0P->setAlign(ui::Align::Bottom);
    a0P->setColor(ui::colors::aqua());
    a0P->setBevelInner(ui::Panel::Bevel::Lowered);
    a0P->setCaption(QStringLiteral("a0P"));
    setHintLine(a0P);
    BitBtn1 = make<ui::Button>(a0P->widget(), QStringLiteral("BitBtn1"), QStringLiteral("閉じる"));
    BitBtn1->setBounds(902 - 130 - 8, 7, 130, 30);
    BitBtn1->setAnchorRight();
    BitBtn1->setTabStop(false);
    BitBtn1->onClick = [this] { form_.close(); };
    addUndoControls(a0P->widget(), 902 - 2 * (130 + 8), 7, 130, 30);

    pc = make<ui::PageControl>(client, QStringLiteral("pc"));
    pc->setAlign(ui::Align::Client);
    setPageControl(pc);
    ts5 = pc->addPage(QStringLiteral("ts5"), QStringLiteral("現金出納"));
    ts1 = pc->addPage(QStringLiteral("ts1"), QStringLiteral("口座明細"));
    ts2 = pc->addPage(QStringLiteral("ts2"), QStringLiteral("残高集計"));
    ts3 = pc->addPage(QStringLiteral("ts3"), QStringLiteral("口座編集"));
    ts4 = pc->addPage(QStringLiteral("ts4"), QStringLiteral("CSV"));
    pc->onDrawTab = [this](int i, const QRect& r, bool active, ui::PageControl::TabCanvas& c) {
        pcDrawTab(i, r, active, c);
    };

    buildCashTab();
    buildEntriesTab();
    buildSummaryTab();
    buildListTab();
    buildCsvTab();
}

void TBolkF::buildEntryPanel(QWidget* p, ui::Label*& mode, const char* modeName, int modePx, ui::Label*& cnt,
                             const char* cntName, ui::Label*& filter, const char* filterName,
                             const std::vector<PanelField>& fields) {
    mode = make<ui::Label>(p, QString::fromUtf8(modeName), QStringLiteral("新規"));
    mode->setFont(ui::programFont(modePx));
    mode->setTextColor(ui::colors::red());
    mode->setBounds(8, 2, 70, modePx + 6);
    cnt = make<ui::Label>(p, QString::fromUtf8(cntName), QString::fromUtf8(cntName));
    cnt->setFont(ui::programFont(17));
    cnt->setBounds(84, 10, 90, 20);
    filter = make<ui::Label>(p, QString::fromUtf8(filterName), QString());
    filter->setFont(ui::programFont(17));
    filter->setTextColor(ui::colors::red());
    filter->setBounds(180, 10, kPageWidth - 188, 20);
    for (const PanelField& f : fields) {
        caption(p, QString::fromUtf8(f.title), f.left, 44);
        *f.edit = makeEdit(p, QString::fromUtf8(f.name), f.left, 76, f.width, kFieldHeight, f.align, f.mode);
        (*f.edit)->setTitle(QString::fromUtf8(f.title));
    }
}

ui::Panel* TBolkF::pagePanel(QWidget* page, const char* name, int height, ui::Align align) {
    ui::Panel* p = make<ui::Panel>(page, QString::fromUtf8(name));
    p->setBounds(0, 0, kPageWidth, height);
    p->setAlign(align);
    return p;
}

void TBolkF::buildCashTab() {
    using TA = ui::TextAlign;
    using IM = ui::InputMode;
    a51P = pagePanel(ts5, "a51P", 80, ui::Align::Top);
    caption(a51P->widget(), QStringLiteral("表中で[F1]摘要ｺﾋﾟｰ [F3]行修正"), 400, 8);
    caption(a51P->widget(), QStringLiteral("[F5]新規入力 [ESC]表を抜ける"), 400, 42);
    d01czgB = make<ui::Button>(a51P->widget(), QStringLiteral("d01czgB"), QStringLiteral("残高再計算"));
    d01czgB->setBounds(kPageWidth - 130 - 8, 8, 130, 25);
    a52P = pagePanel(ts5, "a52P", 120, ui::Align::Bottom);
    buildEntryPanel(a52P->widget(), d10modL, "d10modL", 30, d11cntL, "d11cntL", d18fltL, "d18fltL",
                    {{&d12dtE, "d12dtE", "日付", 8, 130, TA::Left, IM::Unchanged},
                     {&d13sgE, "d13sgE", "出金額", 140, 136, TA::Right, IM::Closed},
                     {&d14ngE, "d14ngE", "入金額", 278, 136, TA::Right, IM::Closed},
                     {&d15zgE, "d15zgE", "残高", 416, 128, TA::Right, IM::Closed},
                     {&d16tyE, "d16tyE", "摘要", 546, 206, TA::Left, IM::HalfKatakana}});
    d15zgE->setFont(ui::programFont(kBalancePx));
    d17rgB = make<ui::Button>(a52P->widget(), QStringLiteral("d17rgB"), QStringLiteral("登録(&R)"));
    d17rgB->setBounds(760, 76, 100, kFieldHeight);
}

void TBolkF::buildEntriesTab() {
    using TA = ui::TextAlign;
    using IM = ui::InputMode;
    a11P = pagePanel(ts1, "a11P", 80, ui::Align::Top);
    QWidget* h = a11P->widget();
    caption(h, QStringLiteral("口座ID"), 8, 4);
    a01idE = makeEdit(h, QStringLiteral("a01idE"), 8, 38, 60, kFieldHeight, TA::Right, IM::Closed);
    a01idE->setTitle(QStringLiteral("口座ID"));
    a02nmL = make<ui::Label>(h, QStringLiteral("a02nmL"), QStringLiteral("a02nmL"));
    a02nmL->setBounds(90, 6, 300, 28);
    a03knL = make<ui::Label>(h, QStringLiteral("a03knL"), QStringLiteral("a03knL"));
    a03knL->setBounds(90, 40, 300, 28);
    caption(h, QStringLiteral("表中で[F1]摘要ｺﾋﾟｰ [F3]行修正"), 400, 8);
    caption(h, QStringLiteral("[F5]新規入力 [ESC]表を抜ける"), 400, 42);
    a04rcB = make<ui::Button>(h, QStringLiteral("a04rcB"), QStringLiteral("残高再計算"));
    a04rcB->setBounds(kPageWidth - 120 - 8, 8, 120, 25);
    a12P = pagePanel(ts1, "a12P", 120, ui::Align::Bottom);
    buildEntryPanel(a12P->widget(), a11modL, "a11modL", 27, a12cntL, "a12cntL", a20fltL, "a20fltL",
                    {{&a13dtE, "a13dtE", "日付", 8, 128, TA::Left, IM::Closed},
                     {&a14kbE, "a14kbE", "区分", 138, 50, TA::Right, IM::Closed},
                     {&a15hgE, "a15hgE", "払額", 190, 136, TA::Right, IM::Closed},
                     {&a16ugE, "a16ugE", "受額", 328, 136, TA::Right, IM::Closed},
                     {&a17zgE, "a17zgE", "残高", 466, 128, TA::Right, IM::Closed},
                     {&a18tyoE, "a18tyoE", "摘要", 596, 164, TA::Left, IM::HalfKatakana}});
    a17zgE->setFont(ui::programFont(kBalancePx));
    a19rgB = make<ui::Button>(a12P->widget(), QStringLiteral("a19rgB"), QStringLiteral("登録(&R)"));
    a19rgB->setBounds(768, 76, 100, kFieldHeight);
}

void TBolkF::buildSummaryTab() {
    a21P = pagePanel(ts2, "a21P", 60, ui::Align::Top);
    caption(a21P->widget(), QStringLiteral("残高集計日"), 8, 16);
    b01dtE = makeEdit(a21P->widget(), QStringLiteral("b01dtE"), 140, 14, 128, kFieldHeight, ui::TextAlign::Left,
                      ui::InputMode::Unchanged);
    b01dtE->setTitle(QStringLiteral("残高集計日"));
    b02skB = make<ui::Button>(a21P->widget(), QStringLiteral("b02skB"), QStringLiteral("集計(&S)"));
    b02skB->setBounds(290, 17, 100, 25);
    a22P = pagePanel(ts2, "a22P", 20, ui::Align::Bottom);
}

void TBolkF::buildListTab() {
    a31P = pagePanel(ts3, "a31P", 80, ui::Align::Top);
    caption(a31P->widget(), QStringLiteral("預金口座表(直接編集できます)"), 8, 8);
    caption(a31P->widget(), QStringLiteral("KIDは連番にしてください"), kPageWidth - 270, 46);
    a32P = pagePanel(ts3, "a32P", 20, ui::Align::Bottom);
}

void TBolkF::buildCsvTab() {
    a41P = pagePanel(ts4, "a41P", 50, ui::Align::Top);
    caption(a41P->widget(), QStringLiteral("口座関係ﾃｰﾌﾞﾙCSV読書"), 8, 10);
    a42P = pagePanel(ts4, "a42P", 320, ui::Align::Top);
    QWidget* p = a42P->widget();
    caption(p, QStringLiteral("テーブル    |ファイル名|実際のﾃｰﾌﾞﾙ名(参考)"), 8, 12);
    const char* rows[] = {"口座明細    |明細.CSV  |AKZDTY |", "口座リスト  |口座.CSV  |AKZLST |",
                          "口座残高表  |残高.CSV  |LKSZ   |", "現金出納表  |現金.CSV  |AKZGIO |"};
    for (int i = 0; i < 4; ++i) caption(p, QString::fromUtf8(rows[i]), 8, 62 + 50 * i);
    fittedCaption(p, framework::csvFolderSentence(framework::bolkCsv().folder), 8, 270, kPageWidth - 16);
    const std::tuple<ui::Button**, const char*, const char*, int> buttons[] = {
        {&c1mwtB, "c1mwtB", "書出(&A)", 1}, {&c2mrdB, "c2mrdB", "読込(&B)", 2}, {&c3lwtB, "c3lwtB", "書出(&C)", 3},
        {&c4lrdB, "c4lrdB", "読込(&D)", 4}, {&c5zwtB, "c5zwtB", "書出(&E)", 5}, {&c6zrdB, "c6zrdB", "読込(&F)", 6},
        {&c7wtB, "c7wtB", "書出(&G)", 7},  {&c8rdB, "c8rdB", "読込(&H)", 8}};
    for (const auto& [target, name, text, mode] : buttons) {
        ui::Button* b = make<ui::Button>(p, QString::fromUtf8(name), QString::fromUtf8(text));
        const int row = (mode - 1) / 2;
        b->setBounds(mode % 2 == 1 ? 456 : 624, 58 + 50 * row, 130, kFieldHeight);
        b->onClick = [this, m = mode] { uq5CSV(m); };
        *target = b;
    }
}

}  // namespace bolk
