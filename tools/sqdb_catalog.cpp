// sqdb-catalog [DEFINITION-FOLDER]: rebuilds the table catalog (AAATBN, AAATST) of SQDB.DB in the
// current directory from tbl.csv and tblstrc.csv, through the framework's own catalog rebuild.
#include "framework/headless_form.h"
#include "framework/user_data.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2 || (args.size() == 2 && args[1].startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "使い方: sqdb-catalog [定義フォルダ]\n"
                             "今いるフォルダの SQDB.DB のテーブル一覧 (AAATBN, AAATST) を、定義フォルダの\n"
                             "tbl.csv と tblstrc.csv から作り直します。定義フォルダを省くと付属のものを使います。\n");
        return 2;
    }
    framework::ProgramTraits traits;
    traits.name = QStringLiteral("sqdb-catalog");
    traits.rebuildClosing = QStringLiteral("ﾃｰﾌﾞﾙ作成を終了しました");
    return framework::runInTerminal(traits, [&](framework::HeadlessForm& form) {
        return framework::rebuildCatalog(form, args.size() == 2 ? args[1] : framework::shippedCatalogFolder(),
                                         QDir::current().filePath(QStringLiteral("SQDB.DB")));
    });
}
