/*
 * Works out where the program's files live and keeps that layout in one process-wide Process. The
 * layout is either one portable folder next to the executable, or an installation with per-user
 * XDG folders. LocateFiles computes a layout without side effects, and UseFiles installs it: it
 * creates the user folders, moves files from their earlier places and tightens permissions.
 * Everything after that reads paths through Proc(). The settings, host and password helpers sit on
 * top of that layout, and reads and writes go through the profile functions.
 */
#include "store/settings.h"

#include "store/files.h"
#include "store/profile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

// Where an installation keeps its own files, relative to the executable's folder.
#ifndef ZORVANE_DATA_FROM_BIN
#define ZORVANE_DATA_FROM_BIN "../share/zorvane"
#endif
#ifndef ZORVANE_LIB_FROM_BIN
#define ZORVANE_LIB_FROM_BIN "../lib/zorvane"
#endif

namespace zv {

const char* const kDefaultPortalHost = "portal.zorvane.com";
const char* const kDefaultSiteHost = "www.zorvane.com";

namespace {
// This is a function-local static: one Process for the whole program. UseFiles is the only writer,
// and Proc() hands out a read-only view.
Process& Paths() {
    static Process p;
    return p;
}
} // namespace

const Process& Proc() {
    return Paths();
}

Text SystemEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? Text(v) : Text();
}

namespace {

Text WithoutTrailingSlashes(Text dir) {
    // A lone "/" is kept, so the root folder stays "/" instead of becoming empty.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

// dir + "/" + relative, with "." and ".." taken away by name (the folders need not exist).
Text JoinPath(const Text& dir, const Text& relative) {
    // Paths are bytes (UTF-8 here), not GBK Text: cut at every "/" byte.
    std::vector<Text> parts;
    // Empty pieces and "." are dropped, and ".." removes the previous piece, or nothing at the
    // root. For example, "/opt/z/bin" joined with "../share/z" becomes "/opt/z/share/z". The loop
    // also runs for the final piece, where to equals the size, and from then passes the size and
    // the loop ends.
    const Text whole = dir + "/" + relative;
    size_t from = 0;
    while (from <= whole.size()) {
        size_t to = whole.find('/', from);
        if (to == Text::npos) to = whole.size();
        const Text piece = whole.substr(from, to - from);
        from = to + 1;
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(piece);
    }
    Text out;
    for (const Text& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

// The order is HOME first, then the passwd entry of the real user id, and "/" if neither gives a
// folder.
Text HomeFolder(const EnvLookup& env) {
    Text home = env("HOME");
    if (!home.empty()) return WithoutTrailingSlashes(home);
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return WithoutTrailingSlashes(pw->pw_dir);
    return "/";
}

// An XDG base folder: the variable when it holds an absolute path, else the default under
// the home folder (a relative value is not valid and is ignored).
Text BaseFolder(const EnvLookup& env, const char* variable, const char* underHome) {
    const Text value = env(variable);
    if (!value.empty() && value[0] == '/') return WithoutTrailingSlashes(value);
    return HomeFolder(env) + "/" + underHome;
}

bool IsFile(const Text& path) {
    struct stat st;
    // stat follows links, so a link to a regular file counts as a file.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// Settings and installed settings share one path here, so ReadSetting never falls back to a second
// file. userFolders and the earlier paths stay empty, so UseFiles creates and moves nothing.
Process PortableFiles(const Text& dir) {
    Process p;
    p.programDir = WithoutTrailingSlashes(dir);
    p.libraryDir = p.programDir;
    p.settingsPath = p.programDir + "/" + names::kSettingsFile;
    p.installedSettingsPath = p.settingsPath;
    p.phoneBookPath = p.programDir + "/" + names::kPhoneBookFile;
    p.callHistoryPath = p.programDir + "/" + names::kCallHistoryFile;
    p.readingsPath = p.programDir + "/" + names::kReadingsFile;
    p.plansPath = p.programDir + "/" + names::kPlansFile;
    p.skinsFolder = p.programDir + "/" + names::kSkinsFolder + "/";
    p.bannerPath = p.skinsFolder + names::kBannerFile;
    return p;
}

Text XdgBaseFolder(const EnvLookup& env, const char* variable, const char* underHome) {
    return BaseFolder(env, variable, underHome);
}

Text ExecutableFolder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    // readlink does not add a terminator. A result that fills the whole buffer may be cut short,
    // so it counts as a failure.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return ".";
    const Text exe(buf, static_cast<size_t>(n));
    const auto slash = exe.rfind('/');
    // An executable directly in "/" gives "/" instead of an empty folder.
    return slash == 0 ? Text("/") : exe.substr(0, slash);
}

bool CanWrite(const Text& folder) {
    return ::access(folder.c_str(), W_OK) == 0;
}

Process LocateFiles(const Text& exeDir, const EnvLookup& env, const WritableCheck& writable) {
    const Text dir = WithoutTrailingSlashes(exeDir);
    const bool portable = IsFile(dir + "/" + names::kSettingsFile);
    // Both conditions are needed: a settings file beside the executable, and a folder that the
    // writable check accepts. CanWrite is one such check.
    if (portable && writable(dir)) return PortableFiles(dir);
    Process p;
    p.installed = true;
    p.programDir = dir;
    // A portable copy nobody lets this person write to is an installation in one folder.
    const Text data = portable ? dir : JoinPath(dir, ZORVANE_DATA_FROM_BIN);
    p.libraryDir = portable ? dir : JoinPath(dir, ZORVANE_LIB_FROM_BIN);
    p.installedSettingsPath = data + "/" + names::kSettingsFile;
    p.skinsFolder = data + "/" + names::kSkinsFolder + "/";
    // Each XDG base folder gets the program's own folder name appended, and every per-user file
    // goes under one of these folders.
    const Text config = BaseFolder(env, "XDG_CONFIG_HOME", ".config") + "/" + names::kUserFolder;
    const Text cache = BaseFolder(env, "XDG_CACHE_HOME", ".cache") + "/" + names::kUserFolder;
    const Text userData =
        BaseFolder(env, "XDG_DATA_HOME", ".local/share") + "/" + names::kUserFolder;
    const Text state = BaseFolder(env, "XDG_STATE_HOME", ".local/state") + "/" + names::kUserFolder;
    const Text skins = userData + "/" + names::kSkinsFolder;
    p.settingsPath = config + "/" + names::kSettingsFile;
    p.phoneBookPath = userData + "/" + names::kPhoneBookFile;
    p.plansPath = userData + "/" + names::kPlansFile;
    p.callHistoryPath = state + "/" + names::kCallHistoryFile;
    p.readingsPath = state + "/" + names::kReadingsFile;
    // These are the phone-book and call-history paths in the config folder, which UseFiles moves
    // to the data and state folders.
    p.earlierPhoneBookPath = config + "/" + names::kPhoneBookFile;
    p.earlierCallHistoryPath = config + "/" + names::kCallHistoryFile;
    p.bannerPath = cache + "/" + names::kBannerFile;
    p.userSkinsFolder = skins + "/";
    // UseFiles creates the folders in this order, so userData exists before the skins folder
    // inside it.
    p.userFolders[0] = config;
    p.userFolders[1] = cache;
    p.userFolders[2] = userData;
    p.userFolders[3] = skins;
    p.userFolders[4] = state;
    return p;
}

namespace {
// The file in use: the earlier one moved to the new place, else the earlier one where it is.
// Exactly one of the two is ever used.
Text Moved(const Text& earlier, const Text& now) {
    // lstat does not follow links. The new path wins when there is no earlier path, when the
    // earlier file is missing, or when something already exists at the new path, even a link.
    struct stat old, there;
    if (earlier.empty() || ::lstat(earlier.c_str(), &old) != 0 || ::lstat(now.c_str(), &there) == 0)
        return now;
    if (!S_ISREG(old.st_mode)) return earlier; // a link the person made points where they chose
    // If the move fails, the earlier file stays in use, so nothing gets lost.
    return MoveFile(earlier, now) ? now : earlier;
}
} // namespace

void UseFiles(const Process& files) {
    Process& p = Paths();
    // The layout is replaced before any folder is made, so it takes effect even when making a
    // folder fails.
    p = files;
    for (const Text& folder : files.userFolders) {
        if (folder.empty() || !EnsureFolder(folder, 0700)) continue;
        // The remembered sign-in lives here: a folder made by hand is closed to others too.
        struct stat st;
        // Only a real folder owned by this user that is open to group or others is changed. The
        // mode is not changed for links or for folders owned by another user.
        if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) != 0)
            ::chmod(folder.c_str(), 0700);
    }
    // A portable layout stops here: its files keep their place and their modes.
    if (!files.installed) return;
    p.phoneBookPath = Moved(files.earlierPhoneBookPath, files.phoneBookPath);
    p.callHistoryPath = Moved(files.earlierCallHistoryPath, files.callHistoryPath);
    for (const Text& file :
         {p.settingsPath, p.phoneBookPath, p.callHistoryPath, p.readingsPath, p.plansPath}) {
        struct stat st;
        // The same rule as for the folders applies here, with mode 0600 for each owned regular
        // file.
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) != 0)
            ::chmod(file.c_str(), 0600);
    }
}

void SetProgramDir(const Text& dir) {
    UseFiles(PortableFiles(dir));
}

// A skin in the user's skins folder overrides the installation's skin of the same name. Otherwise
// the installation's path is returned, whether or not that file exists.
Text SkinPath(const Text& name) {
    const Process& p = Proc();
    if (!p.userSkinsFolder.empty() && !name.empty() && IsFile(p.userSkinsFolder + name))
        return p.userSkinsFolder + name;
    return p.skinsFolder + name;
}

Text ReadSetting(SettingKey k) {
    const Process& p = Proc();
    if (k.source == SettingSource::kInstallation)
        return ReadProfileValue(p.installedSettingsPath, k.section, k.key);
    // An empty value counts as unset, so it falls through to the installation file when the key's
    // source allows that.
    Text value = ReadProfileValue(p.settingsPath, k.section, k.key);
    if (value.empty() && k.source == SettingSource::kUserThenInstallation &&
        p.installedSettingsPath != p.settingsPath)
        value = ReadProfileValue(p.installedSettingsPath, k.section, k.key);
    return value;
}

int ReadIntSetting(SettingKey k) {
    // The number is clamped to the int range, so a huge value gives INT_MAX instead of wrapping.
    return static_cast<int>(std::clamp<long long>(ToNumber(ReadSetting(k)), INT_MIN, INT_MAX));
}

namespace {
bool SameKey(SettingKey a, SettingKey b) {
    return EqualsIgnoreCase(a.section, b.section) && EqualsIgnoreCase(a.key, b.key);
}
} // namespace

bool WriteSetting(SettingKey k, const Text& value) {
    // The installation's texts are never written, wherever the file is.
    if (k.source == SettingSource::kInstallation) return false;
    // Once the file holds a remembered password, only its owner may read it.
    const bool secret =
        SameKey(k, keys::kPassword) ? !value.empty() : !ReadSetting(keys::kPassword).empty();
    return WriteProfileValue(Proc().settingsPath, k.section, k.key, value,
                             secret ? Access::OwnerOnly : Access::AsBefore);
}

namespace {
Text HostSetting(SettingKey key, const char* fallback) {
    Text host = ReadSetting(key);
    // Only a plain host[:port] is taken; anything else falls back to the built-in host.
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' ||
              c == '[' || c == ']'))
            return fallback;
    return host.empty() ? Text(fallback) : host;
}

// There are 62 characters, and AlphabetIndex below maps each one back to its place.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";

int AlphabetIndex(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= '0' && c <= '9') return 26 + (c - '0');
    if (c >= 'a' && c <= 'z') return 36 + (c - 'a');
    return -1;
}
} // namespace

Text PortalHost() {
    return HostSetting(keys::kPortalHost, kDefaultPortalHost);
}
Text SiteHost() {
    return HostSetting(keys::kSiteHost, kDefaultSiteHost);
}

// For each byte b with key k, v = b ^ k, and v is written as the characters at places v % 62 and
// (v / 62) * 8 + k. For b = 97 and k = 3: v = 98, which gives places 36 and 11, "aL". Decoding
// splits the second place by 8, so keys must stay below 8.
Text ScramblePasswordWithKeys(const Text& password, const std::function<int()>& nextKey) {
    Text out;
    for (unsigned char b : password) {
        const int k = nextKey();
        const int v = b ^ k;
        out += kAlphabet[v % 62];
        out += kAlphabet[(v / 62) * 8 + k];
    }
    return out;
}

Text ScramblePassword(const Text& password) {
    // The generator is seeded once and shared by every call. Keys 0 to 5 keep the second place at
    // most 4 * 8 + 5 = 37.
    static std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> key(0, 5);
    return ScramblePasswordWithKeys(password, [&] { return key(rng); });
}

Text UnscramblePassword(const Text& scrambled) {
    Text out;
    // Characters are read in pairs, and an odd last character is ignored. For "aL": i1 = 36, i2 =
    // 11, d = 1, k = 3, and (62 + 36) ^ 3 = 97.
    for (size_t i = 0; i + 1 < scrambled.size(); i += 2) {
        // A character outside the alphabet counts as index 0.
        const int i1 = std::max(0, AlphabetIndex(scrambled[i]));
        const int i2 = std::max(0, AlphabetIndex(scrambled[i + 1]));
        const int d = i2 / 8;
        const int k = i2 - 8 * d;
        // The mask keeps one byte even when corrupted pairs produce a value above 255.
        out += static_cast<char>(((d * 62 + i1) ^ k) & 0xFF);
    }
    return BytesToText(out);
}

} // namespace zv
