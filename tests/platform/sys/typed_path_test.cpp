// Tests of paths as the user would type them: the home folder written "~", other paths as they are.
#include "platform/sys/folders.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

// Sets HOME while alive and puts back what it was.
class HomeSetting {
public:
    explicit HomeSetting(const char* home) : old_(qgetenv("HOME")), had_(qEnvironmentVariableIsSet("HOME")) {
        qputenv("HOME", home);
    }
    ~HomeSetting() {
        if (had_)
            qputenv("HOME", old_);
        else
            qunsetenv("HOME");
    }

private:
    QByteArray old_;
    bool had_;
};

struct PathCase {
    const char* home;
    const char* path;
    const char* typed;
};

const PathCase pathCases[] = {
    {"/home/mika", "/home/mika/records", "~/records"},
    {"/home/mika/", "/home/mika/records/天気/CSV", "~/records/天気/CSV"},
    {"/home/mika", "/home/mika", "~"},
    {"/home/mika", "/home/mikan/records", "/home/mikan/records"},  // a neighbour, not the home
    {"/home/mika", "/srv/records", "/srv/records"},
    {"/", "/srv/records", "/srv/records"},                          // a root home names nothing
    {"", "/home/mika/records", "/home/mika/records"},
};

TEST(TypedPath, WritesTheHomeFolderAsTilde) {
    for (const PathCase& c : pathCases) {
        HomeSetting home(c.home);
        EXPECT_EQ(sys::typedPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.typed)) << c.home << " " << c.path;
    }
}

}  // namespace
