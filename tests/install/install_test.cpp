// The install tree (cmake --install into a temporary prefix) and the installed programs started
// as the desktop launchers start them, on a new user's data folder; the manual pages, the
// AppStream data, the package documents, and the programs' --help and --version.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <memory>

namespace {

const QStringList kPrograms = {QStringLiteral("mirta"), QStringLiteral("bolk"), QStringLiteral("sollux")};
const QStringList kCommands = kPrograms + QStringList{QStringLiteral("sqdb-catalog"), QStringLiteral("sqdb-backup")};

// Installs the build into prefix; the empty text when it went well, else what cmake said.
QString installInto(const QString& prefix) {
    QProcess p;
    p.start(QStringLiteral(CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"), prefix});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return {};
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The permission bits of path (-1 when it does not exist).
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// The value of key in a desktop file's text ("" when absent).
QString desktopValue(const QString& text, const QString& key) {
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A read-only look into an SQLite file that another process may be writing.
class DbPeek {
public:
    explicit DbPeek(const QString& path) {
        if (!QFileInfo::exists(path)) return;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
            return;
        }
        sqlite3_busy_timeout(db_, 2000);
    }
    ~DbPeek() { sqlite3_close(db_); }
    DbPeek(const DbPeek&) = delete;
    DbPeek& operator=(const DbPeek&) = delete;

    // The first column of the first row of sql as a number; -1 when it cannot be read.
    long long number(const char* sql) const {
        if (!db_) return -1;
        sqlite3_stmt* s = nullptr;
        long long v = -1;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            v = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return v;
    }
    // True when every one of the tables exists.
    bool hasTables(const QStringList& tables) const {
        for (const QString& t : tables) {
            const QByteArray sql = "select count(*) from sqlite_master where type = 'table' and name = '" +
                                   t.toLatin1() + "'";
            if (number(sql.constData()) != 1) return false;
        }
        return true;
    }

private:
    sqlite3* db_ = nullptr;
};

// A program started in its own process, ended when the test is done with it.
class Started {
public:
    Started(const QString& program, const QStringList& args, const QString& folder,
            const QProcessEnvironment& env) {
        p_.setProgram(program);
        p_.setArguments(args);
        p_.setWorkingDirectory(folder);
        p_.setProcessEnvironment(env);
        p_.start();
    }
    ~Started() {
        if (p_.state() == QProcess::NotRunning) return;
        p_.terminate();
        if (!p_.waitForFinished(10000)) p_.kill();
        p_.waitForFinished(10000);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    // Waits until ready() holds, the program ends or a minute passes; ready()'s last answer.
    bool waitFor(const std::function<bool()>& ready) {
        QDeadlineTimer deadline(60000);
        while (!ready()) {
            if (p_.state() == QProcess::NotRunning || deadline.hasExpired()) return ready();
            p_.waitForFinished(100);  // wakes at once when the program ends
        }
        return true;
    }
    // What the program printed, for a failure's message.
    QString output() { return QString::fromLocal8Bit(p_.readAllStandardOutput() + p_.readAllStandardError()); }

private:
    QProcess p_;
};

// The contents of a gzip file ("" when it is not one or cannot be read).
QByteArray gunzip(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

// What a finished command did: its exit status and what it printed.
struct Ran {
    int status = -1;
    QString out;
    QString err;
};

// Runs program with args in folder and waits for it to end (status -1 when it did not).
Ran runTo(const QString& program, const QStringList& args, const QString& folder, const QProcessEnvironment& env) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessEnvironment(env);
    p.start(program, args);
    Ran r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(10000);
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The number of lines of a definition file.
long long lineCount(const QString& path) { return readAll(path).count('\n'); }

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(prefixDir_.isValid() && homeDir_.isValid());
        prefix_ = prefixDir_.path();
        const QString failure = installInto(prefix_);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }

    QString installed(const QString& relative) const { return QDir(prefix_).filePath(relative); }
    QString catalogFolder() const { return installed(QStringLiteral("share/recordkeepers/データ構造")); }

    // The environment of a new user whose home is the temporary home.
    QProcessEnvironment newUser() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), homeDir_.path());
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
    QString home() const { return homeDir_.path(); }

    QTemporaryDir prefixDir_;
    QTemporaryDir homeDir_;
    QString prefix_;
};

TEST_F(InstallTest, HoldsTheProgramsCommandsCatalogLaunchersIconsAndDocuments) {
    QStringList files = {QStringLiteral("bin/sqdb-catalog"),
                         QStringLiteral("share/recordkeepers/データ構造/tbl.csv"),
                         QStringLiteral("share/recordkeepers/データ構造/tblstrc.csv"),
                         QStringLiteral("share/doc/recordkeepers/LICENSE"),
                         QStringLiteral("share/doc/recordkeepers/README.md")};
    for (const QString& p : kPrograms)
        files << QStringLiteral("bin/") + p << QStringLiteral("share/applications/%1.desktop").arg(p)
              << QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(p);
    for (const QString& f : files) EXPECT_TRUE(QFileInfo(installed(f)).isFile()) << f.toStdString();
    for (const QString& p : kPrograms + QStringList{QStringLiteral("sqdb-catalog")})
        EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/") + p)).isExecutable()) << p.toStdString();

    // The shipped files go in as they are in the checkout.
    const QString source = QStringLiteral(TEST_SOURCE_DIR);
    for (const auto& [from, to] : {std::pair{QStringLiteral("catalog/データ構造/tbl.csv"), QStringLiteral("share/recordkeepers/データ構造/tbl.csv")},
                                   std::pair{QStringLiteral("catalog/データ構造/tblstrc.csv"), QStringLiteral("share/recordkeepers/データ構造/tblstrc.csv")},
                                   std::pair{QStringLiteral("LICENSE"), QStringLiteral("share/doc/recordkeepers/LICENSE")}})
        EXPECT_EQ(readAll(QDir(source).filePath(from)), readAll(installed(to))) << to.toStdString();
    EXPECT_TRUE(readAll(installed(QStringLiteral("share/doc/recordkeepers/LICENSE"))).contains("GNU GENERAL PUBLIC LICENSE"));
    for (const QString& p : kPrograms)
        EXPECT_TRUE(readAll(installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(p))).contains("<svg"))
            << p.toStdString();
}

TEST_F(InstallTest, EachLauncherValidatesAndStartsItsInstalledProgramWithTheOption) {
    struct Case {
        QString program;
        QString categories;
    };
    const Case cases[] = {
        {QStringLiteral("mirta"), QStringLiteral("Office;Finance;")},
        {QStringLiteral("bolk"), QStringLiteral("Office;Finance;")},
        {QStringLiteral("sollux"), QStringLiteral("Education;")},
    };
    const QString validator = QStringLiteral(DESKTOP_FILE_VALIDATE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        const QString file = installed(QStringLiteral("share/applications/%1.desktop").arg(c.program));
        const QString text = QString::fromUtf8(readAll(file));
        EXPECT_EQ(desktopValue(text, QStringLiteral("Exec")), installed(QStringLiteral("bin/") + c.program) + QStringLiteral(" --user-data"));
        EXPECT_EQ(desktopValue(text, QStringLiteral("Icon")), c.program);
        EXPECT_EQ(desktopValue(text, QStringLiteral("Categories")), c.categories);
        for (const char* key : {"Name", "Name[ja]", "Comment", "Comment[ja]"})
            EXPECT_FALSE(desktopValue(text, QString::fromLatin1(key)).isEmpty()) << key;
        if (validator.isEmpty()) continue;
        QProcess v;
        v.start(validator, {file});
        ASSERT_TRUE(v.waitForFinished(30000));
        EXPECT_EQ(v.exitCode(), 0) << (v.readAllStandardOutput() + v.readAllStandardError()).toStdString();
    }
    if (validator.isEmpty()) GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed: the launchers were checked but not validated";
}

// A launcher's command, run as a new user: the program makes the data folder, builds the catalog
// into a new SQDB.DB there and makes its own tables, and leaves the folder it was started in alone.
TEST_F(InstallTest, LauncherStartsTheProgramOnANewDataFolder) {
    struct Case {
        QString program;
        QStringList tables;
        QString xdgDataHome;  // relative to the home; empty: unset
        QString dataFolder;   // relative to the home
    };
    const Case cases[] = {
        {QStringLiteral("mirta"),
         {"AUYDD", "AUYMM", "AUYYS", "AUYKZL", "AUYFP", "AUYFT"},
         QStringLiteral("xdg/data"),
         QStringLiteral("xdg/data/recordkeepers")},
        {QStringLiteral("bolk"), {"AKZDTY", "AKZLST", "AKZGIO", "LKSZ"}, {}, QStringLiteral(".local/share/recordkeepers")},
        // A relative XDG_DATA_HOME is not a data home: the default one is used.
        {QStringLiteral("sollux"), {"ATNHD", "ATNKI"}, QStringLiteral("relative"), QStringLiteral(".local/share/recordkeepers")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        QTemporaryDir userHome;
        QTemporaryDir shellFolder;
        ASSERT_TRUE(userHome.isValid() && shellFolder.isValid());
        QProcessEnvironment env = newUser();
        env.insert(QStringLiteral("HOME"), userHome.path());
        if (c.xdgDataHome == QStringLiteral("relative"))
            env.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("somewhere/data"));
        else if (!c.xdgDataHome.isEmpty())
            env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(userHome.path()).filePath(c.xdgDataHome));

        const QString text = QString::fromUtf8(readAll(installed(QStringLiteral("share/applications/%1.desktop").arg(c.program))));
        QStringList command = desktopValue(text, QStringLiteral("Exec")).split(QLatin1Char(' '));
        ASSERT_GE(command.size(), 1);
        const QString program = command.takeFirst();
        const QString folder = QDir(userHome.path()).filePath(c.dataFolder);
        const QString database = QDir(folder).filePath(QStringLiteral("SQDB.DB"));
        QStringList tables = c.tables;
        tables << QStringLiteral("AAATBN") << QStringLiteral("AAATST");
        Started run(program, command, shellFolder.path(), env);
        const bool ready = run.waitFor([&] { return DbPeek(database).hasTables(tables); });
        ASSERT_TRUE(ready) << "the tables did not appear in " << database.toStdString() << "\n"
                           << run.output().toStdString();

        DbPeek db(database);
        EXPECT_EQ(db.number("select count(*) from AAATBN"), lineCount(QDir(catalogFolder()).filePath(QStringLiteral("tbl.csv"))));
        EXPECT_EQ(db.number("select count(*) from AAATST"), lineCount(QDir(catalogFolder()).filePath(QStringLiteral("tblstrc.csv"))));
        EXPECT_EQ(modeOf(folder), 0700);
        EXPECT_EQ(modeOf(database), 0600);
        EXPECT_TRUE(QDir(shellFolder.path()).isEmpty()) << "the program wrote into the folder it was started in";
    }
}

// A data folder that exists is used as it is: its mode stays and a catalog it has is not rebuilt.
TEST_F(InstallTest, LauncherKeepsAnExistingDataFolderAndItsCatalog) {
    const QString folder = QDir(home()).filePath(QStringLiteral(".local/share/recordkeepers"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup));
    {
        QProcess catalog;
        catalog.setWorkingDirectory(folder);
        catalog.start(installed(QStringLiteral("bin/sqdb-catalog")), {});
        ASSERT_TRUE(catalog.waitForFinished(60000));
        ASSERT_EQ(catalog.exitCode(), 0) << (catalog.readAllStandardOutput() + catalog.readAllStandardError()).toStdString();
    }
    const QString database = QDir(folder).filePath(QStringLiteral("SQDB.DB"));
    const long long catalogRows = DbPeek(database).number("select count(*) from AAATBN");
    ASSERT_GT(catalogRows, 0);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
        const int rc = sqlite3_exec(db, "insert into AAATBN (CNT, TNAM) values (999, 'KEEP')", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK);
    }

    QTemporaryDir shellFolder;
    Started run(installed(QStringLiteral("bin/sollux")), {QStringLiteral("--user-data")}, shellFolder.path(), newUser());
    ASSERT_TRUE(run.waitFor([&] { return DbPeek(database).hasTables({QStringLiteral("ATNHD"), QStringLiteral("ATNKI")}); }))
        << run.output().toStdString();
    EXPECT_EQ(DbPeek(database).number("select count(*) from AAATBN"), catalogRows + 1);
    EXPECT_EQ(DbPeek(database).number("select count(*) from AAATBN where TNAM = 'KEEP'"), 1);
    EXPECT_EQ(modeOf(folder), 0750);
}

// Started from a shell without the launcher's option, a program works on SQDB.DB in the current
// folder; the installed sqdb-catalog reads the installed definition, not the checkout's.
TEST_F(InstallTest, ShellStartWorksInTheCurrentFolderWithTheInstalledCatalog) {
    // An installed definition that differs from the checkout's: only its first table line.
    const QString tbl = QDir(catalogFolder()).filePath(QStringLiteral("tbl.csv"));
    const QByteArray all = readAll(tbl);
    const QByteArray firstLine = all.left(all.indexOf('\n') + 1);
    {
        QFile f(tbl);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(firstLine), firstLine.size());
    }
    QTemporaryDir shellFolder;
    QProcess catalog;
    catalog.setWorkingDirectory(shellFolder.path());
    catalog.setProcessEnvironment(newUser());
    catalog.start(installed(QStringLiteral("bin/sqdb-catalog")), {});
    ASSERT_TRUE(catalog.waitForFinished(60000));
    ASSERT_EQ(catalog.exitCode(), 0) << (catalog.readAllStandardOutput() + catalog.readAllStandardError()).toStdString();
    const QString database = QDir(shellFolder.path()).filePath(QStringLiteral("SQDB.DB"));
    EXPECT_EQ(DbPeek(database).number("select count(*) from AAATBN"), 1);

    Started run(installed(QStringLiteral("bin/mirta")), {}, shellFolder.path(), newUser());
    ASSERT_TRUE(run.waitFor([&] { return DbPeek(database).hasTables({QStringLiteral("AUYDD")}); }))
        << run.output().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(home()).filePath(QStringLiteral(".local/share/recordkeepers"))));
}

// Each command has a manual page in English and in Japanese, installed compressed, that names its
// options, the files it works on and its exit statuses; man renders each without a warning.
TEST_F(InstallTest, EachCommandHasItsManualPagesInEnglishAndJapanese) {
    struct Case {
        QString command;
        QStringList parts;  // in both languages
    };
    const QStringList programFiles = {QStringLiteral("\\-\\-user\\-data"), QStringLiteral("DIR"), QStringLiteral("SQDB.DB"),
                                      QStringLiteral("グラフ/"), QStringLiteral("バックアップ/"), QStringLiteral("\\-\\-help"),
                                      QStringLiteral("\\-\\-version")};
    const Case cases[] = {
        {QStringLiteral("mirta"), programFiles + QStringList{QStringLiteral("運用/CSV/")}},
        {QStringLiteral("bolk"), programFiles + QStringList{QStringLiteral("口座/CSV/")}},
        {QStringLiteral("sollux"), programFiles + QStringList{QStringLiteral("天気/CSV/")}},
        {QStringLiteral("sqdb-catalog"), {QStringLiteral("DIR"), QStringLiteral("SQDB.DB"), QStringLiteral("バックアップ/"), QStringLiteral("tbl.csv")}},
        {QStringLiteral("sqdb-backup"), {QStringLiteral("now"), QStringLiteral("restore"), QStringLiteral("FILE"),
                                         QStringLiteral("SQDB.DB"), QStringLiteral("バックアップ/")}},
    };
    const QString man = QStringLiteral(MAN_PROGRAM);
    for (const Case& c : cases) {
        for (const auto& [folder, exitSection] : {std::pair{QStringLiteral("share/man/man1"), QStringLiteral(".SH EXIT STATUS")},
                                                  std::pair{QStringLiteral("share/man/ja/man1"), QStringLiteral(".SH 終了ステータス")}}) {
            const QString file = installed(QStringLiteral("%1/%2.1.gz").arg(folder, c.command));
            SCOPED_TRACE(file.toStdString());
            const QString text = QString::fromUtf8(gunzip(file));
            ASSERT_FALSE(text.isEmpty()) << "not installed, or not compressed with gzip";
            EXPECT_TRUE(text.contains(QStringLiteral(".TH ") + c.command.toUpper().replace(QLatin1Char('-'), QStringLiteral("\\-")) +
                                      QStringLiteral(" 1 ")));
            EXPECT_TRUE(text.contains(exitSection));
            EXPECT_FALSE(text.contains(QLatin1Char('@'))) << "a value the build did not fill in";
            for (const QString& part : c.parts) EXPECT_TRUE(text.contains(part)) << part.toStdString();
            if (man.isEmpty()) continue;
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
            env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
            p.setProcessEnvironment(env);
            p.start(man, {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
                          QStringLiteral("-Tutf8"), QStringLiteral("-Z"), file});
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(p.exitCode(), 0);
            EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), QString());
        }
    }
    if (man.isEmpty()) GTEST_SKIP() << "man (man-db) is not installed: the pages were read but not rendered";
}

// --help and --version answer on the terminal and end with 0, a wrong option prints the usage to
// standard error and ends with 2: no display is needed, no window opens and no database is made.
TEST_F(InstallTest, TheProgramsAnswerHelpAndVersionWithoutAWindowOrADatabase) {
    QProcessEnvironment env = newUser();
    for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(QString::fromLatin1(display));
    struct Case {
        QStringList args;
        int status;
        QString out;  // a part of standard output ("" when it must stay empty)
        QString err;  // a part of standard error ("" when it must stay empty)
    };
    for (const QString& program : kPrograms) {
        const QString usage = QStringLiteral("使い方: %1 [DIR | --user-data]").arg(program);
        const Case cases[] = {
            {{QStringLiteral("--help")}, 0, usage, {}},
            {{QStringLiteral("--user-data"), QStringLiteral("-h")}, 0, usage, {}},
            {{QStringLiteral("--version")}, 0, QStringLiteral("%1 %2\n").arg(program, QStringLiteral(RECORDKEEPERS_VERSION)), {}},
            {{QStringLiteral("--no-such-option")}, 2, {}, usage},
            {{QStringLiteral("--user-data"), QStringLiteral("elsewhere")}, 2, {}, usage},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE((program + QLatin1Char(' ') + c.args.join(QLatin1Char(' '))).toStdString());
            QTemporaryDir shellFolder;
            ASSERT_TRUE(shellFolder.isValid());
            const Ran r = runTo(installed(QStringLiteral("bin/") + program), c.args, shellFolder.path(), env);
            EXPECT_EQ(r.status, c.status) << r.err.toStdString();
            if (c.out.isEmpty()) EXPECT_EQ(r.out, QString());
            else EXPECT_TRUE(r.out.contains(c.out)) << r.out.toStdString();
            if (c.err.isEmpty()) EXPECT_EQ(r.err, QString());
            else EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
            EXPECT_TRUE(QDir(shellFolder.path()).isEmpty()) << "the program wrote into the folder it was started in";
            EXPECT_FALSE(QFileInfo::exists(QDir(home()).filePath(QStringLiteral(".local/share/recordkeepers"))));
        }
    }
}

// Each launcher has AppStream data naming it in English and Japanese, with its licence, a
// screenshot and a content rating; appstreamcli finds nothing wrong with it.
TEST_F(InstallTest, EachLauncherHasAppStreamDataThatValidates) {
    QStringList files;
    for (const QString& program : kPrograms) {
        SCOPED_TRACE(program.toStdString());
        const QString file = installed(QStringLiteral("share/metainfo/example.recordkeepers.%1.metainfo.xml").arg(program));
        const QString text = QString::fromUtf8(readAll(file));
        for (const QString& part :
             {QStringLiteral("<id>example.recordkeepers.%1</id>").arg(program),
              QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(program),
              QStringLiteral("<name xml:lang=\"ja\">"), QStringLiteral("<summary xml:lang=\"ja\">"),
              QStringLiteral("<project_license>GPL-3.0-or-later</project_license>"), QStringLiteral("<screenshot type=\"default\">"),
              QStringLiteral("<content_rating type=\"oars-1.1\"/>"),
              QStringLiteral("<release version=\"%1\"").arg(QStringLiteral(RECORDKEEPERS_VERSION))})
            EXPECT_TRUE(text.contains(part)) << part.toStdString();
        files << file;
    }
    const QString validator = QStringLiteral(APPSTREAMCLI);
    if (validator.isEmpty()) GTEST_SKIP() << "appstreamcli (appstream) is not installed: the data was read but not validated";
    QProcess v;
    v.start(validator, QStringList{QStringLiteral("validate"), QStringLiteral("--no-net")} + files);
    ASSERT_TRUE(v.waitForFinished(60000));
    EXPECT_EQ(v.exitCode(), 0) << (v.readAllStandardOutput() + v.readAllStandardError()).toStdString();
}

// The documents a Debian package must carry: the machine-readable copyright naming the licence,
// the changelog of this version, compressed, and the reason for what lintian is told to accept.
TEST_F(InstallTest, HoldsTheCopyrightChangelogAndLintianOverrides) {
    const QString copyright = QString::fromUtf8(readAll(installed(QStringLiteral("share/doc/recordkeepers/copyright"))));
    EXPECT_TRUE(copyright.startsWith(QStringLiteral("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
    EXPECT_TRUE(copyright.contains(QStringLiteral("\nFiles: *\n")));
    EXPECT_TRUE(copyright.contains(QStringLiteral("\nLicense: GPL-3.0-or-later\n")));
    EXPECT_TRUE(copyright.contains(QStringLiteral("/usr/share/common-licenses/GPL-3")));
    const QString changelog = QString::fromUtf8(gunzip(installed(QStringLiteral("share/doc/recordkeepers/changelog.gz"))));
    EXPECT_TRUE(changelog.startsWith(QStringLiteral("recordkeepers (%1) ").arg(QStringLiteral(RECORDKEEPERS_VERSION)))) << changelog.toStdString();
    const QString overrides = QString::fromUtf8(readAll(installed(QStringLiteral("share/lintian/overrides/recordkeepers"))));
    EXPECT_TRUE(overrides.contains(QStringLiteral("recordkeepers: national-encoding [usr/share/recordkeepers/*/*.csv]")));
    EXPECT_TRUE(overrides.startsWith(QStringLiteral("# "))) << "an override says why";
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/sqdb-backup"))).isExecutable());
}

}  // namespace
