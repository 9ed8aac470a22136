/*
 * Checks where the program puts and finds each of its files, and the file helpers it relies on.
 * SetUp builds a scratch tree under /tmp: an installation under root/usr, a portable copy in
 * root/portable, and a folder root/odd that holds a directory named config.ini. Each test gives
 * LocateFiles an executable folder in that tree and a lambda that answers environment lookups from
 * a table. It then compares the Process it gets back, or passes that Process to UseFiles so the
 * settings, skin and move helpers act on it. The last tests cover MoveFile, the modes ReplaceFile
 * gives, and the desktop autostart entry.
 */
#include "store/autostart.h"
#include "store/files.h"
#include "store/profile.h"
#include "store/settings.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace zv;

namespace {

// Returns all permission bits, including setuid, setgid and sticky, or 0xFFFF when stat fails. No
// value masked with 07777 can equal 0xFFFF, so the tests use it to mean that nothing is at the
// path.
unsigned Mode(const Text& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFF;
}

// Returns whatever ReadRegularFile leaves in out; its return value is not checked, so callers only
// compare contents.
Text Bytes(const Text& path) {
    Text out;
    ReadRegularFile(path, out);
    return out;
}

// Each test gets a fresh scratch root, so rows and tests never see each other's files.
class LocationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX of this writable array in place; root then copies the
        // resulting name.
        char tmpl[] = "/tmp/zvlocXXXXXX";
        root = mkdtemp(tmpl);
        // An installation under root/usr, and a portable copy in root/portable.
        EnsureFolder(root + "/usr/bin");
        EnsureFolder(root + "/usr/share/zorvane/Skins");
        // The installation's config.ini has version 2.0 and both server hosts, which the tests
        // later read back through ReadSetting, PortalHost and SiteHost.
        WriteProfileValue(root + "/usr/share/zorvane/config.ini", "about", "ver", "2.0");
        WriteProfileValue(root + "/usr/share/zorvane/config.ini", "server", "portal",
                          "portal.example");
        WriteProfileValue(root + "/usr/share/zorvane/config.ini", "server", "site", "site.example");
        EnsureFolder(root + "/portable");
        // The portable copy's version 1.0 differs from the installation's 2.0, so a test can tell
        // which config.ini was read.
        WriteProfileValue(root + "/portable/config.ini", "about", "ver", "1.0");
        EnsureFolder(root + "/odd/config.ini"); // a folder of that name is no settings file
    }
    void TearDown() override {
        SetProgramDir(root + "/portable");
        // root comes from mkdtemp and holds no quote, so wrapping it in single quotes keeps the
        // shell command to this one folder.
        std::system(("rm -rf '" + root + "'").c_str());
    }
    Text root;
};

// Table-driven: each row is an executable folder and an environment, with every path LocateFiles
// should derive from them.
TEST_F(LocationsTest, PortableOrInstalledAndWhereEachFileGoes) {
    struct Row {
        const char* exeDir; // under root
        std::map<std::string, std::string> env;
        bool installed;
        // Expected paths are written as the expect lambda below decodes them: "@" for an absolute
        // path, empty for an empty Text, anything else relative to root.
        const char *settings, *banner, *userSkins, *skins, *library, *book, *history;
    };
    const std::string h = "/home/u";
    // The third row shows trailing slashes in XDG values being dropped: "/x/cache/" gives
    // "/x/cache/zorvane/...", and "/x/state//" gives "/x/state/zorvane/...". For /odd the prefix
    // is the parent of the executable folder, which is root itself, so skins and the library sit
    // directly under root.
    const std::vector<Row> rows = {
        {"/portable",
         {{"HOME", h}},
         false,
         "/portable/config.ini",
         "/portable/Skins/gonggao.png",
         "",
         "/portable/Skins/",
         "/portable",
         "/portable/phonebook.dat",
         "/portable/callhistory.dat"},
        {"/portable/",
         {{"HOME", h}},
         false,
         "/portable/config.ini",
         "/portable/Skins/gonggao.png",
         "",
         "/portable/Skins/",
         "/portable",
         "/portable/phonebook.dat",
         "/portable/callhistory.dat"},
        {"/usr/bin",
         {{"HOME", h},
          {"XDG_CONFIG_HOME", "/x/cfg"},
          {"XDG_CACHE_HOME", "/x/cache/"},
          {"XDG_DATA_HOME", "/x/data"},
          {"XDG_STATE_HOME", "/x/state//"}},
         true,
         "@/x/cfg/zorvane/config.ini",
         "@/x/cache/zorvane/gonggao.png",
         "@/x/data/zorvane/Skins/",
         "/usr/share/zorvane/Skins/",
         "/usr/" ZORVANE_LIB_UNDER_PREFIX,
         "@/x/data/zorvane/phonebook.dat",
         "@/x/state/zorvane/callhistory.dat"},
        // Unset, empty or relative variables give the defaults under the home folder.
        {"/usr/bin",
         {{"HOME", h}},
         true,
         "@/home/u/.config/zorvane/config.ini",
         "@/home/u/.cache/zorvane/gonggao.png",
         "@/home/u/.local/share/zorvane/Skins/",
         "/usr/share/zorvane/Skins/",
         "/usr/" ZORVANE_LIB_UNDER_PREFIX,
         "@/home/u/.local/share/zorvane/phonebook.dat",
         "@/home/u/.local/state/zorvane/callhistory.dat"},
        {"/usr/bin",
         {{"HOME", h},
          {"XDG_CONFIG_HOME", ""},
          {"XDG_CACHE_HOME", "rel"},
          {"XDG_DATA_HOME", "./d"},
          {"XDG_STATE_HOME", "s"}},
         true,
         "@/home/u/.config/zorvane/config.ini",
         "@/home/u/.cache/zorvane/gonggao.png",
         "@/home/u/.local/share/zorvane/Skins/",
         "/usr/share/zorvane/Skins/",
         "/usr/" ZORVANE_LIB_UNDER_PREFIX,
         "@/home/u/.local/share/zorvane/phonebook.dat",
         "@/home/u/.local/state/zorvane/callhistory.dat"},
        {"/odd",
         {{"HOME", h}},
         true,
         "@/home/u/.config/zorvane/config.ini",
         "@/home/u/.cache/zorvane/gonggao.png",
         "@/home/u/.local/share/zorvane/Skins/",
         "/share/zorvane/Skins/",
         "/" ZORVANE_LIB_UNDER_PREFIX,
         "@/home/u/.local/share/zorvane/phonebook.dat",
         "@/home/u/.local/state/zorvane/callhistory.dat"},
    };
    // "@" marks a path outside the scratch root.
    auto expect = [this](const char* p) {
        // For example, "@/x/cfg/zorvane/config.ini" gives "/x/cfg/zorvane/config.ini", "/portable"
        // gives root + "/portable", and "" gives an empty Text.
        return p[0] == '@' ? Text(p + 1) : (*p ? root + p : Text());
    };
    for (const Row& r : rows) {
        // A name missing from the row's map answers an empty Text, which the expected rows treat
        // the same as an unset variable.
        const Process p = LocateFiles(root + r.exeDir, [&r](const char* name) {
            const auto it = r.env.find(name);
            return it == r.env.end() ? Text() : Text(it->second);
        });
        // The /usr/bin rows share this trace label; a failure among them is told apart by the
        // values that differ.
        SCOPED_TRACE(r.exeDir);
        EXPECT_EQ(p.installed, r.installed);
        EXPECT_EQ(p.settingsPath, expect(r.settings));
        EXPECT_EQ(p.bannerPath, expect(r.banner));
        EXPECT_EQ(p.userSkinsFolder, expect(r.userSkins));
        EXPECT_EQ(p.skinsFolder, expect(r.skins));
        EXPECT_EQ(p.libraryDir, expect(r.library));
        EXPECT_EQ(p.phoneBookPath, expect(r.book));
        EXPECT_EQ(p.callHistoryPath, expect(r.history));
        // readings.dat always goes in the call history's folder:
        // ".../state/zorvane/callhistory.dat" gives ".../state/zorvane/readings.dat".
        EXPECT_EQ(p.readingsPath,
                  p.callHistoryPath.substr(0, p.callHistoryPath.rfind('/')) + "/readings.dat");
        // An earlier version kept both beside config.ini.
        const Text config = p.settingsPath.substr(0, p.settingsPath.rfind('/'));
        // Only an installed client has earlier paths to move from; a portable copy gets empty
        // ones.
        EXPECT_EQ(p.earlierPhoneBookPath, r.installed ? config + "/phonebook.dat" : "");
        EXPECT_EQ(p.earlierCallHistoryPath, r.installed ? config + "/callhistory.dat" : "");
        // skinsFolder ends in "Skins/", which is six characters, so dropping them leaves the
        // folder that holds Skins: root + "/usr/share/zorvane/Skins/" gives root +
        // "/usr/share/zorvane/config.ini".
        const Text shipped =
            p.skinsFolder.substr(0, p.skinsFolder.size() - 6) + "config.ini"; // beside Skins/
        EXPECT_EQ(p.installedSettingsPath, r.installed ? shipped : p.settingsPath)
            << "the installation's config.ini";
    }
}

// A portable copy in a folder this person cannot write to keeps using its own config.ini,
// skins and modules, read only; the person's files go where an installed client keeps them.
TEST_F(LocationsTest, AReadOnlyPortableCopyReadsItsOwnFilesAndWritesTheUsers) {
    // The copy's own server value, so the PortalHost check below can tell it apart from any other.
    WriteProfileValue(root + "/portable/config.ini", "server", "portal", "ro.example:81");
    const Text home = root + "/home";
    // The third argument answers false for every path, so the portable folder counts as not
    // writable.
    const Process p = LocateFiles(
        root + "/portable",
        [&home](const char* name) { return Text(name) == "HOME" ? home : Text(); },
        [](const Text&) { return false; });
    // Counted as installed, so the person's files move to the home folders, while the shipped
    // config.ini, the skins and the library stay in the copy.
    EXPECT_TRUE(p.installed);
    EXPECT_EQ(p.installedSettingsPath, root + "/portable/config.ini");
    EXPECT_EQ(p.skinsFolder, root + "/portable/Skins/");
    EXPECT_EQ(p.libraryDir, root + "/portable");
    EXPECT_EQ(p.settingsPath, home + "/.config/zorvane/config.ini");
    EXPECT_EQ(p.phoneBookPath, home + "/.local/share/zorvane/phonebook.dat");
    EXPECT_EQ(p.callHistoryPath, home + "/.local/state/zorvane/callhistory.dat");
    UseFiles(p);
    EXPECT_EQ(PortalHost(), "ro.example:81") << "the copy's own server, not the built-in one";
    // The version is read from the copy's config.ini, 1.0, and not from the installation's 2.0.
    EXPECT_EQ(ReadSetting(keys::kVersion), "1.0");
    WriteSetting(keys::kUser, "95013825");
    // The write goes to the home settings file; the next line confirms that the copy's config.ini
    // is left without it.
    EXPECT_EQ(ReadProfileValue(home + "/.config/zorvane/config.ini", "phone", "user"), "95013825");
    EXPECT_EQ(ReadProfileValue(root + "/portable/config.ini", "phone", "user"), "");
}

TEST_F(LocationsTest, AnInstalledClientWritesOnlyTheUsersFilesAndReadsTheInstallationsTexts) {
    const Text home = root + "/home";
    // Folders and files made beforehand with looser modes; the checks after UseFiles expect 0700
    // and 0600, so UseFiles tightens what already exists.
    EnsureFolder(home + "/.local/share/zorvane", 0755); // made by hand, open to others
    EnsureFolder(home + "/.local/state/zorvane", 0755);
    ReplaceFile(home + "/.local/share/zorvane/phonebook.dat", "");
    ::chmod((home + "/.local/share/zorvane/phonebook.dat").c_str(), 0644);
    ReplaceFile(home + "/.local/state/zorvane/callhistory.dat", "");
    ::chmod((home + "/.local/state/zorvane/callhistory.dat").c_str(), 0644);
    const Process p = LocateFiles(root + "/usr/bin", [&home](const char* name) {
        return Text(name) == "HOME" ? home : Text();
    });
    ASSERT_TRUE(p.installed);
    // A snapshot of the installation's file, compared at the end to show that none of the writes
    // below touch it.
    const Text installation = Bytes(p.installedSettingsPath);
    UseFiles(p);
    for (const char* folder : {"/.config/zorvane", "/.cache/zorvane", "/.local/share/zorvane",
                               "/.local/share/zorvane/Skins", "/.local/state/zorvane"})
        EXPECT_EQ(Mode(home + folder), 0700u) << folder;
    EXPECT_EQ(Mode(p.phoneBookPath), 0600u);
    EXPECT_EQ(Mode(p.callHistoryPath), 0600u);
    // UseFiles makes folders but no settings file; the first WriteSetting creates it, with mode
    // 0600 as checked further down.
    EXPECT_EQ(Mode(p.settingsPath), 0xFFFFu) << "start-up creates no settings file";

    // "about" always from the installation; "server" from the user's file when it has one.
    EXPECT_EQ(ReadSetting(keys::kVersion), "2.0");
    EXPECT_EQ(PortalHost(), "portal.example");
    // An "about" value put into the user's file by hand, and the WriteSetting of the version
    // further on, both leave ReadSetting answering the installation's 2.0.
    WriteProfileValue(p.settingsPath, "about", "ver", "0.9");
    WriteSetting(keys::kPortalHost, "127.0.0.1:8080");
    WriteSetting(keys::kVersion, "3.0");
    WriteSetting(keys::kUser, "95013825");
    EXPECT_EQ(ReadSetting(keys::kVersion), "2.0");
    EXPECT_EQ(PortalHost(), "127.0.0.1:8080");
    // The user's file has no site entry, so SiteHost falls back to the installation's server
    // section.
    EXPECT_EQ(SiteHost(), "site.example");
    EXPECT_EQ(ReadSetting(keys::kUser), "95013825");
    EXPECT_EQ(Mode(p.settingsPath), 0600u);
    EXPECT_EQ(Bytes(p.installedSettingsPath), installation)
        << "the installation's file is never written";

    // A skin of the user's goes before a shipped one of the same name.
    EnsureFolder(p.skinsFolder);
    ReplaceFile(p.skinsFolder + "a.she", "shipped");
    ReplaceFile(p.skinsFolder + "b.she", "shipped");
    ReplaceFile(p.userSkinsFolder + "a.she", "own");
    // SkinPath looks in the user's skins folder first, then in the shipped one; an empty name
    // gives the shipped folder itself.
    EXPECT_EQ(SkinPath("a.she"), p.userSkinsFolder + "a.she");
    EXPECT_EQ(SkinPath("b.she"), p.skinsFolder + "b.she");
    EXPECT_EQ(SkinPath(""), p.skinsFolder);
}

// An earlier version kept the phone book and the call history beside config.ini: each moves
// once, or stays where it is and is used there; never two copies in use, nothing lost.
TEST_F(LocationsTest, AnEarlierVersionsFilesMoveOnceOrStayInUse) {
    // Each setup blocks the phone book's move in a different way; in every row the call history
    // moves.
    enum class Setup { kNothing, kDataBlocked, kNewOneThere, kBookIsALink };
    struct Row {
        const char* what;
        Setup setup;
        bool bookMoves, historyMoves;
    };
    const std::vector<Row> rows = {
        {"both move", Setup::kNothing, true, true},
        // Root can write any folder: a file where the data folder must be fails for root too.
        {"the data folder cannot be made", Setup::kDataBlocked, false, true},
        {"the new place holds a phone book already", Setup::kNewOneThere, false, true},
        {"the phone book is a link the person made", Setup::kBookIsALink, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The row's index, from pointer arithmetic, gives each row its own home: home-0 up to
        // home-3.
        const Text home = root + "/home-" + std::to_string(&r - rows.data());
        const Text config = home + "/.config/zorvane", data = home + "/.local/share";
        EnsureFolder(config, 0700);
        const Text oldBook = config + "/phonebook.dat", oldHistory = config + "/callhistory.dat";
        ASSERT_TRUE(ReplaceFile(oldHistory, "history"));
        if (r.setup == Setup::kBookIsALink) {
            EnsureFolder(home + "/sync");
            ASSERT_TRUE(ReplaceFile(home + "/sync/book", "book"));
            // A relative link: from home/.config/zorvane, "../../sync/book" resolves to
            // home/sync/book.
            ASSERT_EQ(::symlink("../../sync/book", oldBook.c_str()), 0);
        } else {
            ASSERT_TRUE(ReplaceFile(oldBook, "book"));
        }
        if (r.setup == Setup::kDataBlocked) {
            EnsureFolder(data);
            // A regular file named zorvane where the data folder must be created makes that
            // creation fail.
            ASSERT_TRUE(ReplaceFile(data + "/zorvane", "in the way"));
        }
        if (r.setup == Setup::kNewOneThere) {
            EnsureFolder(data + "/zorvane");
            ASSERT_TRUE(ReplaceFile(data + "/zorvane/phonebook.dat", "newer"));
        }
        const Process p = LocateFiles(root + "/usr/bin", [&home](const char* name) {
            return Text(name) == "HOME" ? home : Text();
        });
        // The second UseFiles must give the same paths and contents, so a move is done only once.
        for (int start = 0; start < 2; ++start) { // the second start finds nothing more to move
            UseFiles(p);
            // In kNewOneThere the phone book already at the new place is used and the old one is
            // not moved; the two other blocked setups keep using the old path.
            EXPECT_EQ(Proc().phoneBookPath,
                      r.bookMoves || r.setup == Setup::kNewOneThere ? p.phoneBookPath : oldBook);
            EXPECT_EQ(Proc().callHistoryPath, r.historyMoves ? p.callHistoryPath : oldHistory);
            EXPECT_EQ(Bytes(Proc().phoneBookPath),
                      r.setup == Setup::kNewOneThere ? "newer" : "book");
            EXPECT_EQ(Bytes(Proc().callHistoryPath), "history");
            // The history gets mode 0600 at its new place.
            EXPECT_EQ(Mode(Proc().callHistoryPath), 0600u);
        }
        EXPECT_EQ(Mode(oldHistory), 0xFFFFu) << "the moved history is gone from the old place";
        if (r.bookMoves) {
            EXPECT_EQ(Mode(oldBook), 0xFFFFu);
        }
        if (r.setup == Setup::kNewOneThere) {
            // The old phone book is neither moved nor merged; its bytes stay as they were.
            EXPECT_EQ(Bytes(oldBook), "book") << "left as it was";
        }
        if (r.setup == Setup::kDataBlocked) {
            EXPECT_EQ(Bytes(data + "/zorvane"), "in the way");
            // The phone book keeps being written where it is.
            ASSERT_TRUE(WriteProfileValue(Proc().phoneBookPath, "a", "phonenumber", "1"));
            EXPECT_EQ(ReadProfileValue(oldBook, "a", "phonenumber"), "1");
        }
        if (r.setup == Setup::kBookIsALink) {
            // The link is not moved, and the file it points to keeps its bytes.
            EXPECT_EQ(Bytes(home + "/sync/book"), "book");
        }
    }
}

TEST_F(LocationsTest, AFileMovesAcrossFileSystemsAndNeverOverwrites) {
    const Text from = root + "/from.dat";
    ASSERT_TRUE(ReplaceFile(from, "bytes"));
    ::chmod(from.c_str(), 0640);
    // An existing destination makes the move fail and leaves the source as it was.
    EXPECT_FALSE(MoveFile(from, root + "/portable/config.ini")) << "something is there";
    EXPECT_EQ(Bytes(from), "bytes");
    // x does not exist under the config.ini directory, so the destination's folder is missing.
    EXPECT_FALSE(MoveFile(from, root + "/odd/config.ini/x/y")) << "no such folder";
    EXPECT_EQ(Bytes(from), "bytes");
    // /dev/shm is another file system where there is one: the move is a copy and a removal.
    char tmpl[] = "/dev/shm/zvmoveXXXXXX";
    // On failure mkdtemp returns null, and the rest is skipped.
    const char* shm = ::mkdtemp(tmpl);
    if (!shm) GTEST_SKIP() << "no /dev/shm";
    const Text to = Text(shm) + "/to.dat";
    EXPECT_TRUE(MoveFile(from, to));
    EXPECT_EQ(Bytes(to), "bytes");
    // The copy keeps the source's mode, 0640, and the source is removed afterwards.
    EXPECT_EQ(Mode(to), 0640u);
    EXPECT_EQ(Mode(from), 0xFFFFu);
    std::system(("rm -rf '" + Text(shm) + "'").c_str());
}

TEST_F(LocationsTest, AnExportGetsTheModeOfANewFileAndARewriteKeepsItsMode) {
    // With umask 027 a new shared file gets 0666 & ~027 = 0640.
    const mode_t before = ::umask(027);
    const Text path = root + "/export.csv";
    EXPECT_TRUE(ReplaceFile(path, "a", Access::Shared));
    EXPECT_EQ(Mode(path), 0640u);
    ::umask(0);
    ::chmod(path.c_str(), 0600);
    // With umask 0 and the file set to 0600, a rewrite still leaves it at 0600.
    EXPECT_TRUE(ReplaceFile(path, "b", Access::Shared));
    EXPECT_EQ(Mode(path), 0600u) << "an existing file keeps who may read it";
    EXPECT_TRUE(ReplaceFile(root + "/new.csv", "c", Access::Shared));
    // A new shared file under umask 0 gets 0666; a new file without Access::Shared gets 0600
    // whatever the umask.
    EXPECT_EQ(Mode(root + "/new.csv"), 0666u);
    EXPECT_TRUE(ReplaceFile(root + "/private.ini", "d"));
    EXPECT_EQ(Mode(root + "/private.ini"), 0600u) << "the program's own new files stay private";
    ::umask(before);
}

TEST_F(LocationsTest, StartingWithTheDesktopWritesAValidEntryAndRemovesIt) {
    const Text home = root + "/home";
    auto env = [&home](const char* name) { return Text(name) == "HOME" ? home : Text(); };
    const Text entry = AutostartPath(env);
    // From HOME alone the entry goes under .config/autostart; the next check shows a trailing
    // slash on XDG_CONFIG_HOME giving no double slash.
    EXPECT_EQ(entry, home + "/.config/autostart/com.zorvane.Client.desktop");
    EXPECT_EQ(AutostartPath(
                  [](const char* name) { return Text(name) == "XDG_CONFIG_HOME" ? "/x/c/" : ""; }),
              "/x/c/autostart/com.zorvane.Client.desktop");
    // No entry has been written yet, so the fresh home reads as not enabled.
    EXPECT_FALSE(AutostartEnabled(entry));
    // A portable copy may sit anywhere: the path is quoted as the desktop entry rules ask.
    struct Row {
        Text executable, exec;
    };
    const std::vector<Row> rows = {
        {"/usr/bin/zorvane", "Exec=/usr/bin/zorvane\n"},
        {"/opt/my apps/$x\"%/zorvane", "Exec=\"/opt/my apps/\\\\$x\\\\\"%%/zorvane\"\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.executable);
        ASSERT_TRUE(SetAutostart(entry, true, r.executable));
        EXPECT_TRUE(AutostartEnabled(entry));
        const Text text = Bytes(entry);
        EXPECT_NE(text.find(r.exec), Text::npos) << text;
        EXPECT_EQ(text.find("Hidden"), Text::npos)
            << "started with the desktop, it shows as at any start";
        // The validator runs only when it is on the PATH; system returns 0 when command -v finds
        // it.
        if (std::system("command -v desktop-file-validate > /dev/null") == 0) {
            EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "'").c_str()), 0);
        }
    }
    // Disabling removes the entry; a second disable, with nothing left to remove, still returns
    // true.
    ASSERT_TRUE(SetAutostart(entry, false, ""));
    EXPECT_FALSE(AutostartEnabled(entry));
    EXPECT_TRUE(SetAutostart(entry, false, "")) << "nothing to remove is no failure";
    // Root can write anywhere: a file where the folder must be is what fails for root too.
    ASSERT_TRUE(ReplaceFile(root + "/blocked", ""));
    // A regular file named blocked makes creating blocked/autostart fail, so SetAutostart returns
    // false.
    EXPECT_FALSE(SetAutostart(root + "/blocked/autostart/x.desktop", true, "/usr/bin/zorvane"));
}

} // namespace
