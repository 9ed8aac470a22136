// The single instance under load and with a client that does not answer.
#include "gui/base/instance.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zv;

namespace {

// Points XDG_RUNTIME_DIR at a fresh folder, so SocketPath lands there and each test gets its own
// socket.
class InstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zvinstXXXXXX";
        folder = mkdtemp(tmpl);
        qputenv("XDG_RUNTIME_DIR", folder);
        path = QFile::encodeName(SingleInstance::SocketPath());
        ASSERT_FALSE(path.isEmpty());
    }
    void TearDown() override {
        for (int fd : clients)
            ::close(fd);
        qunsetenv("XDG_RUNTIME_DIR");
        std::system(("rm -rf '" + folder.toStdString() + "'").c_str());
    }
    // A connection that never sends anything; false once the client's queue is full.
    bool Idle() {
        // Non-blocking, so the connect returns at once instead of waiting once the listener's
        // queue is full.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // The address was zeroed, so the copied path stays terminated while it is shorter than
        // sun_path.
        std::memcpy(a.sun_path, path.constData(), static_cast<size_t>(path.size()));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return false;
        }
        clients.push_back(fd);
        return true;
    }
    // A later start, on a thread of its own as it would be a process of its own.
    std::thread LaterStart(const QString& link, SingleInstance::Limits limits,
                           std::atomic<int>& outcome) {
        return std::thread([link, limits, &outcome] {
            SingleInstance later(limits);
            outcome =
                static_cast<int>(later.Claim(Launch{{QStringLiteral("zorvane"), link}, {}}, {}));
        });
    }
    // Returns 0 when the socket file is missing. Comparing inodes shows whether the file was
    // replaced, not just whether it exists.
    ino_t SocketInode() const {
        struct stat st;
        return ::lstat(path.constData(), &st) == 0 ? st.st_ino : 0;
    }
    QByteArray folder, path;
    std::vector<int> clients;
    QStringList received;
    // Keeps the arguments of the last hand-over. Index 1 is the link passed by LaterStart.
    std::function<void(const Launch&)> take = [this](const Launch& h) { received = h.arguments; };
};

constexpr SingleInstance::Limits kQuick{1500, 300, 4};

// The running instance accepts connections only while the event loop runs, so the open count is
// sampled between runs of processEvents.
TEST_F(InstanceTest, AFloodOfIdleConnectionsIsBoundedAndClosedAndAHandOverStillGetsThrough) {
    SingleInstance running(kQuick);
    ASSERT_EQ(running.Claim(Launch{{QStringLiteral("zorvane")}, {}}, take),
              SingleInstance::Claimed::kFirst);
    for (int i = 0; i < 40; ++i)
        Idle();
    ASSERT_GT(clients.size(), 20u);
    int most = 0;
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        most = std::max(most, running.OpenConnections());
    }
    EXPECT_LE(most, kQuick.maxConnections);
    for (int i = 0; i < 40; ++i)
        Idle(); // still coming
    std::atomic<int> outcome{-1};
    std::thread later = LaterStart(QStringLiteral("tel:13900000002"), kQuick, outcome);
    // The later start is made while idle clients keep arriving, yet its link still gets through.
    EXPECT_TRUE(zvtest::WaitFor([&] {
        return received.value(1) == QStringLiteral("tel:13900000002");
    })) << "waited for received.value(1)";
    later.join();
    EXPECT_EQ(outcome, static_cast<int>(SingleInstance::Claimed::kHandedOver));
    // Every idle connection is closed in the end: its other side reads the end.
    EXPECT_TRUE(zvtest::WaitFor([&] { return running.OpenConnections() == 0; }))
        << "waited for running.OpenConnections()";
    for (int fd : clients) {
        char c;
        // recv returning 0 means the other side closed. Any error other than would-block also
        // counts as closed.
        EXPECT_TRUE(zvtest::WaitFor([&] {
            return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0 ||
                   (errno != EAGAIN && errno != EWOULDBLOCK);
        })) << "a connection left open";
    }
}

// No processEvents runs until the wait below, so the running instance stalls and its queue fills
// until Idle fails.
TEST_F(InstanceTest, ALaterStartNeverTakesTheSocketOfAClientThatLivesButDoesNotAnswer) {
    SingleInstance running(kQuick);
    ASSERT_EQ(running.Claim(Launch{{QStringLiteral("zorvane")}, {}}, take),
              SingleInstance::Claimed::kFirst);
    const ino_t inode = SocketInode();
    // The running client is stalled (its loop does not run) and its queue is full.
    for (int i = 0; i < 1000 && Idle(); ++i) {
    }
    // The later start must report kNoAnswer and leave the live socket file in place.
    SingleInstance later({500, 300, 4});
    EXPECT_EQ(later.Claim(Launch{{QStringLiteral("zorvane"), QStringLiteral("tel:1")}, {}}, take),
              SingleInstance::Claimed::kNoAnswer);
    EXPECT_EQ(SocketInode(), inode) << "the live client's socket was replaced";
    // Once it runs again, it takes the next hand-over.
    std::atomic<int> outcome{-1};
    std::thread next = LaterStart(QStringLiteral("tel:2"), kQuick, outcome);
    EXPECT_TRUE(zvtest::WaitFor([&] { return received.value(1) == QStringLiteral("tel:2"); }))
        << "waited for received.value(1)";
    next.join();
    EXPECT_EQ(SocketInode(), inode);
}

TEST_F(InstanceTest, ACrashedClientsSocketIsTakenOverAndAClientThatEndsLeavesNothing) {
    {
        // What a killed client leaves: a socket file nobody listens on, a lock nobody holds.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, path.constData(), static_cast<size_t>(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);
        ::close(::open((path + ".lock").constData(), O_CREAT | O_WRONLY, 0600));
        SingleInstance running(kQuick);
        ASSERT_EQ(running.Claim(Launch{{QStringLiteral("zorvane")}, {}}, take),
                  SingleInstance::Claimed::kFirst);
        std::atomic<int> outcome{-1};
        std::thread later = LaterStart(QStringLiteral("tel:3"), kQuick, outcome);
        EXPECT_TRUE(zvtest::WaitFor([&] { return received.value(1) == QStringLiteral("tel:3"); }))
            << "waited for received.value(1)";
        later.join();
    }
    // After the instance is destroyed at the end of the block, both the socket file and the lock
    // file must be gone.
    EXPECT_EQ(::access(path.constData(), F_OK), -1) << "the socket stayed";
    EXPECT_EQ(::access((path + ".lock").constData(), F_OK), -1) << "the lock stayed";
}

// Process CPU time, in seconds.
double CpuSeconds() {
    timespec t;
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST_F(InstanceTest, RunningOutOfDescriptorsDoesNotSpinTheLoop) {
    SingleInstance running(kQuick);
    ASSERT_EQ(running.Claim(Launch{{QStringLiteral("zorvane")}, {}}, take),
              SingleInstance::Claimed::kFirst);
    for (int i = 0; i < 20; ++i)
        Idle();
    // Every descriptor this process may have is taken.
    rlimit before;
    ::getrlimit(RLIMIT_NOFILE, &before);
    rlimit low = before;
    // The limit is lowered to at most 512 so the filler loop below ends quickly. /dev/null is then
    // opened until no descriptor is left.
    low.rlim_cur = std::min<rlim_t>(before.rlim_cur, 512);
    ::setrlimit(RLIMIT_NOFILE, &low);
    std::vector<int> filler;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        filler.push_back(fd);
    const double cpu = CpuSeconds();
    QTest::qWait(500);
    const double used = CpuSeconds() - cpu;
    for (int fd : filler)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &before);
    // During a 500 ms wait with pending connections and no descriptor to accept them, the loop
    // must use less than a quarter second of CPU.
    EXPECT_LT(used, 0.25) << "the loop was busy while no descriptor was left";
    // Once the limit is restored, a hand-over still gets through.
    std::atomic<int> outcome{-1};
    std::thread later = LaterStart(QStringLiteral("tel:4"), kQuick, outcome);
    EXPECT_TRUE(zvtest::WaitFor([&] { return received.value(1) == QStringLiteral("tel:4"); }))
        << "waited for received.value(1)";
    later.join();
}

} // namespace
