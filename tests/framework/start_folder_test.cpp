// The folder a program starts in: the current one from a shell, the user's data folder (made
// private, with the shipped catalog built into a new SQDB.DB) when the desktop launcher starts it.
#include "framework/user_data.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <optional>

namespace {

// Sets XDG_DATA_HOME (or unsets it for nullopt) while it lives.
class DataHome {
public:
    // qgetenv gives an empty array both for an unset variable and for one set to nothing, so had_
    // keeps the difference for the destructor. Both are read before the body changes the variable.
    explicit DataHome(const std::optional<QString>& value)
        : had_(qEnvironmentVariableIsSet("XDG_DATA_HOME")), old_(qgetenv("XDG_DATA_HOME")) {
        if (value) qputenv("XDG_DATA_HOME", QFile::encodeName(*value));
        else qunsetenv("XDG_DATA_HOME");
    }
    ~DataHome() {
        if (had_) qputenv("XDG_DATA_HOME", old_);
        else qunsetenv("XDG_DATA_HOME");
    }
    // A copy would put the old value back a second time, perhaps over a newer one.
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    bool had_;
    QByteArray old_;
};

int modeOf(const QString& path) {
    struct stat st {};
    // -1 equals no mode, so a path that is missing fails the comparison instead of passing as mode
    // 0.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100600
    // becomes 0600, and a stray sticky bit would still be seen.
    return static_cast<int>(st.st_mode & 07777);
}

// The rows of the catalog table in the database file; -1 when it cannot be read.
long long catalogRows(const QString& database, const char* table) {
    sqlite3* db = nullptr;
    long long n = -1;
    // Read only, so that a missing database is reported as -1 and not made by the check itself.
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        // A table name cannot be bound as a parameter, so it is joined to the text; the callers
        // pass literals.
        const QByteArray sql = QByteArray("select count(*) from ") + table;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        // Finalizing is right after a failed prepare as well, where s is null, and it has to come
        // before the close, which refuses while a statement is open.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
}

// The lines of a file of the shipped catalog definition.
long long definitionLines(const char* file) {
    QFile f(QDir(QStringLiteral(CATALOG_DIR)).filePath(QString::fromLatin1(file)));
    // Counts line ends, so the number equals the rows only while the last line has one too.
    return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : -1;
}

// The data home points to a folder that is not there yet, so making it by mistake would show.
TEST(StartFolder, FromAShellTheProgramStaysInTheCurrentFolder) {
    testsupport::TempDir tmp;
    const QString here = QDir::currentPath();
    DataHome home(QDir(here).filePath(QStringLiteral("data")));
    testsupport::ScriptedDialogs dialogs;
    EXPECT_TRUE(framework::enterStartFolder({QStringLiteral("bolk")}));
    EXPECT_EQ(QDir::currentPath(), here);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("data")));
    EXPECT_TRUE(dialogs.errors.isEmpty() && dialogs.messages.isEmpty());
}

TEST(StartFolder, TheLauncherMakesThePrivateDataFolderWithTheCatalogAndSaysNothing) {
    testsupport::TempDir tmp;
    const QString base = QDir::currentPath();
    // Neither new nor data exists, so the start has to make three levels, with recordkeepers below
    // them.
    DataHome home(QDir(base).filePath(QStringLiteral("new/data")));
    testsupport::ScriptedDialogs dialogs;
    ASSERT_TRUE(framework::enterStartFolder({QStringLiteral("mirta"), QLatin1String(framework::kUserDataOption)}));
    const QString folder = QDir(base).filePath(QStringLiteral("new/data/recordkeepers"));
    EXPECT_EQ(QDir::currentPath(), folder);
    EXPECT_EQ(framework::userDataFolder(), folder);
    // Folders made on the way are private too.
    EXPECT_EQ(modeOf(QDir(base).filePath(QStringLiteral("new"))), 0700);
    EXPECT_EQ(modeOf(folder), 0700);
    const QString database = QDir(folder).filePath(QStringLiteral("SQDB.DB"));
    EXPECT_EQ(modeOf(database), 0600);
    // Each line of the definition files must have become one row of the catalog.
    EXPECT_EQ(catalogRows(database, "AAATBN"), definitionLines("tbl.csv"));
    EXPECT_EQ(catalogRows(database, "AAATST"), definitionLines("tblstrc.csv"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
}

// A plain file stands where the data home should be, so the folder below it cannot be made whoever
// runs the test; missing permissions would not stop root.
TEST(StartFolder, ADataFolderThatCannotBeMadeIsToldAndTheProgramDoesNotStart) {
    testsupport::TempDir tmp;
    const QString here = QDir::currentPath();
    {
        QFile blocker(QStringLiteral("file"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    DataHome home(QDir(here).filePath(QStringLiteral("file")));
    testsupport::ScriptedDialogs dialogs;
    EXPECT_FALSE(framework::enterStartFolder({QStringLiteral("sollux"), QLatin1String(framework::kUserDataOption)}));
    EXPECT_EQ(QDir::currentPath(), here);
    ASSERT_EQ(dialogs.errors.size(), 1);
    // Fixes the opening with the whole path; what follows it is left open.
    EXPECT_TRUE(dialogs.errors[0].startsWith(QStringLiteral("記録を置くフォルダ %1 を作れませんでした。")
                                                 .arg(QDir(here).filePath(QStringLiteral("file/recordkeepers")))))
        << dialogs.errors[0].toStdString();
}

// Started with a folder, the program works in it; a folder it cannot enter is told and it does not start.
TEST(StartFolder, AFolderOnTheCommandLineIsEnteredWhenItExists) {
    testsupport::TempDir tmp;
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("記録")));
    DataHome home(QDir(here).filePath(QStringLiteral("data")));
    {
        testsupport::ScriptedDialogs dialogs;
        // The name is given relative, and the message must show it as the whole path.
        EXPECT_FALSE(framework::enterStartFolder(framework::StartOptions{false, QStringLiteral("ない")}));
        EXPECT_EQ(QDir::currentPath(), here);
        EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("指定のフォルダ %1 に移れませんでした。"
                                                             "フォルダがあるか、その権限を確認してください。")
                                                  .arg(QDir(here).filePath(QStringLiteral("ない")))});
    }
    // A second set of dialogs, made after the first is gone, starts without the error expected
    // above.
    testsupport::ScriptedDialogs dialogs;
    EXPECT_TRUE(framework::enterStartFolder(framework::StartOptions{false, QStringLiteral("記録")}));
    EXPECT_EQ(QDir::currentPath(), QDir(here).filePath(QStringLiteral("記録")));
    EXPECT_TRUE(QDir::current().isEmpty()) << "nothing is made before the window";
    EXPECT_FALSE(QFileInfo::exists(QDir(here).filePath(QStringLiteral("data"))));
    EXPECT_TRUE(dialogs.errors.isEmpty() && dialogs.messages.isEmpty());
}

// XDG_DATA_HOME unset or relative: the data folder is under ~/.local/share.
TEST(StartFolder, TheDataHomeFallsBackToTheHomeFolder) {
    // By the XDG base directory rules a relative path counts as not set.
    for (const std::optional<QString>& value : {std::optional<QString>{}, std::optional<QString>{QStringLiteral("relative/data")}}) {
        DataHome home(value);
        EXPECT_EQ(framework::userDataFolder(), QDir::home().filePath(QStringLiteral(".local/share/recordkeepers")));
    }
}

}  // namespace
