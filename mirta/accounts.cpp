// The 口座 tab's events: the account panel's fields, the account grid and the registration.
#include "mirta/mirta_form.h"

#include "platform/ui/keys.h"

namespace mirta {

// Sets up the account grid and the edits beside it by registering callbacks, so nothing here loads
// or saves a record. The grid's keys lead into the edits, Escape in the name field leads back, and
// the button hands over to registerAccount. The callbacks capture this and run later, so the form
// must still exist whenever one fires.
void TMirtaF::wireAccountTab() {
    dg4Z->setColumns({{"KID", ""}, {"KNAM", "口座名"}, {"BNAM", "ﾌﾞﾗﾝﾄﾞ名"}, {"LVR", "ﾚﾊﾞﾚｯｼﾞ"}, {"SVNAM", "ｻｰﾊﾞ名"},
                      {"MTNO", "MT番"}, {"MTID", ""}, {"PASS", ""}, {"NKBK", "入金銀行名"}, {"NKST", "支店名"},
                      {"KZSY", "種別"}, {"KZNO", "口座番号"}, {"TYO", "摘要"}});
    dg4Z->setColumnReadOnly(QStringLiteral("KID"), true);
    dg4Z->onDrawCell = [this](int row, int col, bool current) { return dg4ZDrawColumnCell(row, col, current); };
    wireGrid(dg4Z, QStringLiteral("F3キーで修正 F5キーで新規入力画面になります"),
             {{ui::vk::Escape, [this] { z12znmE->setFocus(); }},
              {ui::vk::F3,
               [this] {
                   // The argument tells the two entries apart: 2 for the correction that the hint
                   // gives to F3, 1 for the new entry of F5.
                   ud4Z(2);
                   z12znmE->setFocus();
               }},
              {ui::vk::F5, [this] {
                   ud4Z(1);
                   z12znmE->setFocus();
               }}});

    // z18psE is missing from this list because it needs enter and exit handlers of its own.
    const std::pair<ui::Edit*, const char*> fields[] = {
        {z12znmE, ""},
        {z13bnmE, "ﾌﾞﾗﾝﾄﾞ名があれば入力(省略可)"},
        {z14lvE, "400倍などのﾚﾊﾞﾚｯｼﾞがわかれば入力(省略可)"},
        {z15vnmE, "ｻｰﾊﾞ名を入力(省略可)"},
        {z16mtnE, "MT4などMT番号を入力(省略可)"},
        {z17midE, "MTIDを入力(省略可)"},
        {z19nbkE, "入出金銀行名(省略可)"},
        {z20stE, "入出金支店名(省略可)"},
        {z21syE, "普通 など 銀行口座の種別(省略可)"},
        {z22idE, "銀行口座番号(省略可)"},
        {z23tyE, ""},
    };
    // Only z12znmE gets an Escape target; the other fields pass null.
    for (const auto& [e, hint] : fields)
        wireField(e, {.hint = QString::fromUtf8(hint), .escTo = e == z12znmE ? static_cast<ui::Control*>(dg4Z) : nullptr});
    // The password shows only while it is edited, here and in the grid's cell editor.
    dg4Z->setColumnMasked(QStringLiteral("PASS"));
    // Masked at once, since onExit masks it only after a first visit.
    z18psE->setMasked(true);
    wireField(z18psE, {.hint = QStringLiteral("ﾊﾟｽﾜｰﾄﾞ (省略可)"),
                       .onEnter = [this] { z18psE->setMasked(false); },
                       .onExit = [this] { z18psE->setMasked(true); }});
    // KID is a grid column but has no edit bound here.
    bindFields(QStringLiteral("AUYKZL"),
               {{z12znmE, "KNAM"}, {z13bnmE, "BNAM"}, {z14lvE, "LVR"}, {z15vnmE, "SVNAM"}, {z16mtnE, "MTNO"},
                {z17midE, "MTID"}, {z18psE, "PASS"}, {z19nbkE, "NKBK"}, {z20stE, "NKST"}, {z21syE, "KZSY"},
                {z22idE, "KZNO"}, {z23tyE, "TYO"}});
    z24rgB->onClick = [this] { registerAccount(); };
}

}  // namespace mirta
