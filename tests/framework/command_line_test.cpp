// The programs' command line: what each one starts with, or what it prints and the status it ends
// with (--help and --version on standard output, a wrong line's reason and the usage on error).
#include "framework/command_line.h"

#include <QTextStream>
#include <gtest/gtest.h>

namespace {

TEST(CommandLine, StartsOrAnswersAndEnds) {
    struct Case {
        QStringList args;  // after the program's name
        bool start;
        int status;
        bool userData;
        QString folder;
        QString out;  // a part of what goes to standard output ("" when nothing may)
        QString err;  // a part of what goes to standard error ("" when nothing may)
    };
    const QString usage = QStringLiteral("使い方: mirta [DIR | --user-data]\n");
    const Case cases[] = {
        {{}, true, 0, false, {}, {}, {}},
        {{QStringLiteral("--user-data")}, true, 0, true, {}, {}, {}},
        {{QStringLiteral("記録")}, true, 0, false, QStringLiteral("記録"), {}, {}},
        {{QStringLiteral("--"), QStringLiteral("-dir")}, true, 0, false, QStringLiteral("-dir"), {}, {}},
        {{QStringLiteral("--help")}, false, 0, false, {}, usage, {}},
        {{QStringLiteral("-h")}, false, 0, false, {}, usage, {}},
        {{QStringLiteral("--user-data"), QStringLiteral("--help")}, false, 0, false, {}, usage, {}},
        {{QStringLiteral("--version")}, false, 0, false, {}, QStringLiteral("mirta " RECORDKEEPERS_VERSION "\n"), {}},
        {{QStringLiteral("-v")}, false, 0, false, {}, QStringLiteral("mirta " RECORDKEEPERS_VERSION "\n"), {}},
        {{QStringLiteral("--verbose")}, false, 2, false, {}, {}, QStringLiteral("mirta: 知らないオプション --verbose です。\n\n") + usage},
        {{QStringLiteral("-x"), QStringLiteral("--help")}, false, 2, false, {}, {}, QStringLiteral("知らないオプション -x です。")},
        {{QStringLiteral("--help=yes")}, false, 2, false, {}, {}, QStringLiteral("値を取らないオプションに値が付いています。")},
        {{QStringLiteral("a"), QStringLiteral("b")}, false, 2, false, {}, {}, QStringLiteral("フォルダは一つだけ指定してください (a b)。")},
        {{QStringLiteral("a"), QStringLiteral("--user-data")}, false, 2, false, {}, {},
         QStringLiteral("DIR と --user-data は一緒に指定できません。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        const framework::CommandLine line = framework::parseCommandLine(
            QStringList{QStringLiteral("/usr/bin/mirta")} + c.args, QStringLiteral("Mirta 運用記録: 一行の説明。"), outStream, errStream);
        EXPECT_EQ(line.start, c.start);
        EXPECT_EQ(line.exitStatus, c.status);
        EXPECT_EQ(line.options.userData, c.userData);
        EXPECT_EQ(line.options.folder, c.folder);
        if (c.out.isEmpty()) EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        else EXPECT_TRUE(out.contains(c.out)) << out.toStdString();
        if (c.err.isEmpty()) EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        else EXPECT_TRUE(err.contains(c.err) && err.contains(usage)) << err.toStdString();
    }
}

// The usage names both ways to start, the options and the exit statuses, with the program's line.
TEST(CommandLine, TheUsageSaysEverythingInJapanese) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    framework::parseCommandLine({QStringLiteral("bolk"), QStringLiteral("--help")},
                                QStringLiteral("Bolk 口座・現金出納: 一行の説明。"), outStream, errStream);
    for (const char* part : {"使い方: bolk [DIR | --user-data]\nBolk 口座・現金出納: 一行の説明。\n", "  DIR ",
                             "  --user-data ", "$XDG_DATA_HOME/recordkeepers", "  -h, --help ", "  -v, --version ",
                             "終了ステータス: 0 正常に終わった、1 始められなかった、2 コマンドラインの誤り"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(part))) << part << "\n" << out.toStdString();
}

}  // namespace
