// Process identities: this process and its parent run; the same process id with another start,
// boot or host, an ended process and text that is no identity do not.
#include "platform/sys/process_identity.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// identity with its field at (0 host, 1 boot, 2 pid, 3 start) replaced.
QString with(const QString& identity, int at, const QString& value) {
    QStringList parts = identity.split(QLatin1Char(' '));
    parts[at] = value;
    return parts.join(QLatin1Char(' '));
}

TEST(ProcessIdentityTest, OnlyAProcessStillRunningRuns) {
    const QString self = sys::thisProcess();
    ASSERT_EQ(self.split(QLatin1Char(' ')).size(), 4) << self.toStdString();
    EXPECT_EQ(self, sys::processIdentity(static_cast<int>(getpid())));
    EXPECT_EQ(self.split(QLatin1Char(' '))[2], QString::number(getpid()));

    // A child that has ended and been waited for.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    const QString childIdentity = sys::processIdentity(static_cast<int>(child));
    waitpid(child, nullptr, 0);

    struct Case {
        const char* name;
        QString identity;
        bool running;
    };
    const Case cases[] = {
        {"this process", self, true},
        {"the parent", sys::processIdentity(static_cast<int>(getppid())), true},
        {"the same id started at another time", with(self, 3, QStringLiteral("1")), false},
        {"the same id in another boot", with(self, 1, QStringLiteral("00000000-0000-0000-0000-000000000000")), false},
        {"the same id on another host", with(self, 0, QStringLiteral("another-host")), false},
        {"a child that has ended", childIdentity, false},
        {"no identity", QStringLiteral("garbage"), false},
        {"nothing", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sys::processRunning(c.identity), c.running) << c.identity.toStdString();
    }
}

}  // namespace
