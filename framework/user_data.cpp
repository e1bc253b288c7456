// The user's data folder of the desktop launchers and the shipped catalog's place.
#include "framework/user_data.h"

#include "framework/headless_form.h"
#include "platform/db/database.h"
#include "platform/sys/textfile.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace framework {

namespace {

// The catalog build before the first window: its progress messages are not shown (the window
// that follows is the sign of success); questions and failures go to the dialogs in use.
class QuietDialogs : public ui::Dialogs {
public:
    explicit QuietDialogs(ui::Dialogs& shown) : shown_(shown) {}
    using Dialogs::question;
    void message(const QString&) override {}
    bool question(const QString& text, ui::Answer preset) override { return shown_.question(text, preset); }
    void error(const QString& text) override { shown_.error(text); }

private:
    ui::Dialogs& shown_;
};

// True when the database file has no table catalog (AAATBN and AAATST); false when it has one
// or cannot be read as a database, which the program's own start-up reports.
bool catalogMissing(const QString& database) {
    try {
        db::Connection c;
        c.setDatabase(database);
        c.open();
        db::Statement q = c.prepare(QStringLiteral(
            "select count(*) from sqlite_master where type = 'table' and name in ('AAATBN', 'AAATST')"));
        return q.next() && q.text(0) != "2";
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

QString userDataFolder() {
    // A relative $XDG_DATA_HOME is no data home: it would move with the current folder.
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || QDir::isRelativePath(home)) home = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir(home).filePath(QStringLiteral("recordkeepers"));
}

QString shippedCatalogFolder() {
    if (QCoreApplication::instance()) {
        const QString installed = QDir::cleanPath(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(INSTALLED_CATALOG_FROM_BIN)));
        if (QFileInfo(QDir(installed).filePath(QStringLiteral("tbl.csv"))).isFile()) return installed;
    }
    return QStringLiteral(CHECKOUT_CATALOG_DIR);
}

bool enterStartFolder(const QStringList& arguments) {
    return enterStartFolder(StartOptions{arguments.contains(QLatin1String(kUserDataOption)), {}});
}

bool enterStartFolder(const StartOptions& options) {
    if (!options.folder.isEmpty() && !QDir::setCurrent(options.folder)) {
        ui::dialogs().error(QStringLiteral("指定のフォルダ %1 に移れませんでした。"
                                           "フォルダがあるか、その権限を確認してください。")
                                .arg(QDir::cleanPath(QDir::current().absoluteFilePath(options.folder))));
        return false;
    }
    if (!options.userData) return true;
    const QString folder = userDataFolder();
    try {
        sys::ensureFolder(sys::toPath(folder));
    } catch (const sys::Error& e) {
        ui::dialogs().error(QStringLiteral("記録を置くフォルダ %1 を作れませんでした。\n%2\n"
                                           "フォルダの場所と書き込みの権限を確認してください。")
                                .arg(folder, e.text()));
        return false;
    }
    if (!QDir::setCurrent(folder)) {
        ui::dialogs().error(QStringLiteral("記録を置くフォルダ %1 に移れませんでした。"
                                           "フォルダの権限を確認してください。")
                                .arg(folder));
        return false;
    }
    const QString database = QDir(folder).filePath(QStringLiteral("SQDB.DB"));
    if (!catalogMissing(database)) return true;

    QuietDialogs quiet(ui::dialogs());
    ProgramTraits traits;
    traits.name = QCoreApplication::applicationName();
    QStringList problems;
    const int status = runHeadless(traits, quiet, [&](HeadlessForm& form) {
        const int s = rebuildCatalog(form, shippedCatalogFolder(), database);
        problems = form.rebuildProblems();
        return s;
    });
    if (status == 2) return false;  // told already; the catalog is as it was
    if (status == 1)
        ui::dialogs().error(QStringLiteral("テーブル一覧を作りましたが、定義の次の行は読み込めませんでした:\n") +
                            problems.join(QLatin1Char('\n')));
    return true;
}

}  // namespace framework
