// The command line of the three programs, read with QCommandLineParser; the usage in Japanese.
#include "framework/command_line.h"

#include "framework/user_data.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace framework {

namespace {

// Both texts go in through one arg() call, so a "%1" or "%2" inside the program's name or the
// summary is printed as it stands and not replaced in turn.
QString usage(const QString& program, const QString& summary) {
    return QStringLiteral(
               "使い方: %1 [DIR | --user-data]\n"
               "%2\n"
               "記録は今いるフォルダの SQDB.DB に置き、CSV ファイル、グラフ/ と バックアップ/ もその横に作ります。\n"
               "\n"
               "  DIR            このフォルダに移ってから始めます (SQDB.DB は DIR に置きます)\n"
               "  --user-data    利用者のデータフォルダ $XDG_DATA_HOME/recordkeepers (既定は\n"
               "                 ~/.local/share/recordkeepers) で始めます。フォルダがなければ作り、\n"
               "                 SQDB.DB にテーブル一覧がなければ付属の定義から作ります\n"
               "  -h, --help     この使い方を表示して終わります\n"
               "  -v, --version  版数を表示して終わります\n"
               "\n"
               "終了ステータス: 0 正常に終わった、1 始められなかった、2 コマンドラインの誤り\n")
        .arg(program, summary);
}

// A wrong command line: the reason, then the usage, on err; status 2.
CommandLine refuse(const QString& reason, const QString& program, const QString& summary, QTextStream& err) {
    err << program << QStringLiteral(": ") << reason << '\n' << '\n' << usage(program, summary);
    // QTextStream buffers, so the flush puts the message out before the caller acts on the status.
    err.flush();
    return CommandLine{false, 2, {}};
}

}  // namespace

// Checks run in a fixed order: syntax, help, version, then the folder rules. So "--help A B"
// prints the usage with status 0, while "A B" alone is refused with status 2.
CommandLine parseCommandLine(const QStringList& arguments, const QString& summary, QTextStream& out, QTextStream& err) {
    const QString program = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    QCommandLineParser parser;
    // A word after one dash is one long name: "-help" means "--help", not the letters h, e, l and
    // p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The descriptions stay empty because usage() holds the whole help text.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    // QCommandLineOption takes names without leading dashes, so the constant's first two
    // characters are cut off.
    const QCommandLineOption userData(QString::fromLatin1(kUserDataOption).mid(2), QString());
    parser.addOptions({help, version, userData});
    parser.addPositionalArgument(QStringLiteral("DIR"), QString());

    // parse() only reports failure; process() would print its own message and end the program.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString name = unknown.first();
            const QString dashes = name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
            return refuse(QStringLiteral("知らないオプション %1 です。").arg(dashes + name), program, summary, err);
        }
        // With no unknown name left to blame, the cause is a value on an option that takes none,
        // as in "--help=1".
        return refuse(QStringLiteral("値を取らないオプションに値が付いています。"), program, summary, err);
    }
    if (parser.isSet(help)) {
        out << usage(program, summary);
        out.flush();
        return CommandLine{false, 0, {}};
    }
    if (parser.isSet(version)) {
        out << program << ' ' << QStringLiteral(RECORDKEEPERS_VERSION) << '\n';
        out.flush();
        return CommandLine{false, 0, {}};
    }
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1)
        return refuse(QStringLiteral("フォルダは一つだけ指定してください (%1)。").arg(folders.join(QLatin1Char(' '))),
                      program, summary, err);
    if (!folders.isEmpty() && parser.isSet(userData))
        return refuse(QStringLiteral("DIR と --user-data は一緒に指定できません。どちらか一方にしてください。"), program,
                      summary, err);
    // value(0) gives an empty string when no DIR was typed, where first() would need an entry.
    return CommandLine{true, 0, StartOptions{parser.isSet(userData), folders.value(0)}};
}

// The program's name stays at index 0, since the parser skips the first entry.
CommandLine readCommandLine(int argc, char** argv, const QString& summary) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return parseCommandLine(arguments, summary, out, err);
}

}  // namespace framework
