// A disk that takes no more: every write says that it failed, and every file keeps what it held.
// The test mounts a small tmpfs where it may (root, in CI); elsewhere the store's write seam plays
// the full disk.
#include "store/callhistory.h"
#include "store/files.h"
#include "store/phonebook.h"
#include "store/profile.h"
#include "tests/support/files.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace zv;

namespace {

class FullDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zvfullXXXXXX";
        dir = mkdtemp(tmpl);
        mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    void TearDown() override {
        SetWriteFailure(nullptr);
        if (mounted) ::umount(dir.c_str());
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // Takes every byte that is left, or has the seam refuse every write.
    void Fill() {
        if (!mounted) {
            SetWriteFailure([](const Text&) { return true; });
            return;
        }
        std::ofstream filler(dir + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()))
            filler.flush();
        std::ofstream last(dir + "/last", std::ios::binary);
        for (char c = 'x'; last.put(c);)
            last.flush();
    }
    std::string dir;
    bool mounted = false;
};

TEST_F(FullDisk, EveryWriteSaysItFailedAndEveryFileKeepsWhatItHeld) {
    const PhoneBook book(dir + "/phonebook.dat");
    const CallHistory history(dir + "/callhistory.dat");
    const Text settings = dir + "/config.ini";
    ASSERT_TRUE(book.Store("Tom", "1", "10001"));
    ASSERT_TRUE(history.Add({"2026-01-02 03:04:05", "1", "2", "", CallOutcome::Accepted}));
    ASSERT_TRUE(WriteProfileValue(settings, "phone", "user", "95013825"));
    const std::string bookBefore = zvtest::ReadFile(book.path());
    const std::string historyBefore = zvtest::ReadFile(history.path());
    const std::string settingsBefore = zvtest::ReadFile(settings);
    Fill();
    SCOPED_TRACE(mounted ? "a full tmpfs" : "the write seam");
    // (A write that leaves a file empty needs no room, and may well succeed.)
    EXPECT_FALSE(book.Store("Ann", "2", ""));
    EXPECT_FALSE(book.Store("Tim", "3", "", "Tom")) << "the renamed contact";
    EXPECT_FALSE(history.Add({"2026-01-02 03:04:06", "1", "3", "", CallOutcome::Accepted}));
    EXPECT_FALSE(WriteProfileValue(settings, "phone", "pass", "AbCd"));
    EXPECT_EQ(zvtest::ReadFile(book.path()), bookBefore);
    EXPECT_EQ(zvtest::ReadFile(history.path()), historyBefore);
    EXPECT_EQ(zvtest::ReadFile(settings), settingsBefore);
}

// Renaming a contact is one replacement of the file: the first write that fails leaves the old
// entry, never neither.
TEST(Rename, AFailedRenameKeepsTheContact) {
    char tmpl[] = "/tmp/zvrenameXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const PhoneBook book(dir + "/phonebook.dat");
    ASSERT_TRUE(book.Store("Tom", "1", "10001"));
    int writes = 0;
    // The disk fills up after the first replacement this rename makes.
    SetWriteFailure([&writes](const Text&) { return ++writes > 1; });
    const bool renamed = book.Store("Tim", "1", "10001", "Tom");
    SetWriteFailure(nullptr);
    const std::vector<Contact> left = book.List();
    ASSERT_EQ(left.size(), 1u) << "renamed: " << renamed;
    EXPECT_EQ(left[0].name, renamed ? "Tim" : "Tom");
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
