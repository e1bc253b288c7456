// Renders every tab of Mirta after start-up on a fresh database to PNG files (screens/ in the
// build folder), so the screens can be reviewed without a display; the labels of balances and
// totals show the widest whole number whole.
#include "tests/mirta/mirta_fixture.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

using testsupport::MirtaTest;

namespace {

TEST_F(MirtaTest, RenderEveryTab) {
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    // The forecast with its 36 months, and a daily row loaded for correction.
    form->uq3Y(3);
    form->ud2PD(2);
    for (int i = 0; i < form->pc->pageCount(); ++i) {
        form->pc->setActiveIndex(i);
        const QString path = QDir(out).filePath(QStringLiteral("mirta-%1.png").arg(i + 1));
        EXPECT_TRUE(testsupport::renderToPng(form->window().widget(), path)) << path.toStdString();
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << errors();
}

TEST_F(MirtaTest, BalanceAndTotalLabelsShowTheWidestNumberWhole) {
    const QString out = QStringLiteral(SCREENS_DIR);
    ASSERT_TRUE(QDir().mkpath(out));
    struct Case {
        const char* text;
        bool fullSize;  // shown in the label's own font size
    };
    // A short number keeps the panel's font; the widest 32-bit number fits by a smaller one.
    const Case cases[] = {{"1000203", false}, {"12", true}, {"-2147483648", false}};
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        for (ui::Label* l : {form->k04zgL, form->y04zgL, form->k17zgL, form->k18usgL, form->k37zgL}) {
            SCOPED_TRACE(l->name().toStdString() + " " + c.text);
            l->setCaption(text);
            auto* label = static_cast<QLabel*>(l->widget());
            EXPECT_EQ(label->text(), text);
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(text), label->contentsRect().width());
            if (c.fullSize) {
                EXPECT_EQ(QFontInfo(label->font()).pixelSize(), 23);
            }
        }
        form->pc->setActiveIndex(0);
        const QString path = QDir(out).filePath(QStringLiteral("mirta-widest-%1.png").arg(QString::fromUtf8(c.text)));
        EXPECT_TRUE(testsupport::renderToPng(form->window().widget(), path)) << path.toStdString();
    }
}

}  // namespace
