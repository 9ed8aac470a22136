/*
 * Finds which program a process runs and, where it can, the desktop entry it was launched from,
 * and keeps the list of trusted executables in one setting. CallerOfProcess reads /proc/<pid>/exe,
 * then tries the systemd unit names in the process's cgroup file, then the GIO launch variables in
 * its environment. An entry counts only when EntryRuns resolves its Exec or TryExec program to
 * that same file. The trusted list is stored as ';'-separated percent-encoded paths and read again
 * from the setting on every call.
 */
#include "store/callers.h"

#include "store/names.h"
#include "store/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits.h>
#include <unistd.h>

namespace zv {

namespace {

// Trust drops the oldest path once the list would pass this count.
constexpr size_t kMaxTrusted = 64;

// The limit is checked before each 4096-byte read, so the text can run up to one block past it; a
// file that cannot be opened gives an empty string.
Text ReadSmallFile(const Text& path, size_t limit = 1 << 16) {
    std::ifstream in(path, std::ios::binary);
    Text s;
    char buf[4096];
    while (in && s.size() < limit) {
        in.read(buf, sizeof buf);
        s.append(buf, static_cast<size_t>(in.gcount()));
    }
    return s;
}

Text LinkTarget(const Text& path) {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, hence the length; a failure or an empty result gives an
    // empty string, which leaves the caller unknown.
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    return n > 0 ? Text(buf, static_cast<size_t>(n)) : Text();
}

Text RealPath(const Text& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? Text(buf) : Text();
}

// A program named in an Exec or TryExec line, found on PATH as the desktop finds it.
Text ProgramFile(const Text& program) {
    if (program.empty()) return {};
    // The name is resolved through symbolic links so it compares with the resolved target that
    // /proc/<pid>/exe gives.
    if (program.find('/') != Text::npos) return RealPath(program);
    const char* path = std::getenv("PATH");
    for (const Text& folder : Split(path ? path : "/usr/local/bin:/usr/bin:/bin", ":")) {
        const Text candidate = folder + "/" + program;
        // Empty PATH entries are skipped, and the first folder holding an executable file of that
        // name wins.
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return RealPath(candidate);
    }
    return {};
}

struct DesktopEntry {
    Text name, exec, tryExec;
};

// The keys of the group "Desktop Entry" that say what the entry runs and what it is called.
DesktopEntry ReadDesktopEntry(const Text& path) {
    DesktopEntry e;
    Text nameZh, nameZhCn;
    bool inEntry = false;
    // Any other bracketed header ends the group; a key given twice keeps its last value.
    for (Text line : Split(ReadSmallFile(path), "\n")) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const size_t eq = line.find('=');
        if (!inEntry || eq == Text::npos) continue;
        const Text key(TrimBlanks(line.substr(0, eq))), value(TrimBlanks(line.substr(eq + 1)));
        if (key == "Name") e.name = value;
        if (key == "Name[zh]") nameZh = value;
        if (key == "Name[zh_CN]") nameZhCn = value;
        if (key == "Exec") e.exec = value;
        if (key == "TryExec") e.tryExec = value;
    }
    // A Chinese name wins over the plain Name, and zh_CN wins over zh.
    if (!nameZh.empty()) e.name = nameZh;
    if (!nameZhCn.empty()) e.name = nameZhCn;
    return e;
}

// The first word of an Exec line, its quotes taken away.
Text ExecProgram(const Text& exec) {
    if (!exec.empty() && exec[0] == '"') {
        const size_t end = exec.find('"', 1);
        // An unclosed quote gives an empty program, which EntryRuns never matches.
        return end == Text::npos ? Text() : exec.substr(1, end - 1);
    }
    return exec.substr(0, exec.find(' '));
}

// The entry's name when it runs this executable.
bool EntryRuns(const Text& path, const Text& executable, Text& name) {
    if (path.empty()) return false;
    const DesktopEntry e = ReadDesktopEntry(path);
    // TryExec is tried as well, so an entry whose Exec starts with a wrapper can still match on
    // TryExec.
    for (const Text& program : {ExecProgram(e.exec), e.tryExec}) {
        // "env" or "flatpak run" and the like do not tell which program runs.
        if (!program.empty() && ProgramFile(program) == executable) {
            name = e.name;
            return true;
        }
    }
    return false;
}

// The value of a variable of a process's environment.
Text EnvironmentOf(const Text& environ, const Text& name) {
    // The environment is a run of NUL-separated "NAME=value" entries; comparing with the '=' keeps
    // "PATH" from matching "PATHEXT=...", and the first match wins.
    for (const Text& entry : Split(environ, Text(1, '\0')))
        if (entry.compare(0, name.size() + 1, name + "=") == 0)
            return entry.substr(name.size() + 1);
    return {};
}

// Percent-encodes every byte outside letters, digits and "/._-+@", so ';' and '%' never appear
// raw: "/a;b" becomes "/a%3Bb".
Text Encode(const Text& s) {
    static const char hex[] = "0123456789ABCDEF";
    Text out;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+' ||
            c == '@') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

void Save(const TextList& executables) {
    Text value;
    for (const Text& e : executables)
        value += (value.empty() ? "" : ";") + Encode(e);
    WriteSetting(keys::kTrustedCallers, value);
}

} // namespace

Text ApplicationIdOfUnit(const Text& unit) {
    Text u = unit;
    if (u.compare(0, 4, "app-") != 0) return {};
    u = u.substr(4);
    if (u.size() > 6 && u.compare(u.size() - 6, 6, ".scope") == 0) {
        u.resize(u.size() - 6);
        const size_t random = u.rfind('-'); // a scope ends in "-RANDOM"
        if (random == Text::npos) return {};
        u.resize(random);
    } else if (u.size() > 8 && u.compare(u.size() - 8, 8, ".service") == 0) {
        u.resize(u.size() - 8);
        u = u.substr(0, u.find('@')); // a service may end in "@RANDOM"
    } else {
        return {};
    }
    // "LAUNCHER-ID": a "-" in the id itself is written "\x2d".
    const size_t dash = u.rfind('-');
    // Without a '-' the whole rest is taken as the id.
    if (dash != Text::npos) u = u.substr(dash + 1);
    Text id;
    for (size_t i = 0; i < u.size(); ++i) {
        // Skipping 3 here plus the loop's step passes over all four characters of the escape.
        if (u.compare(i, 4, "\\x2d") == 0) {
            id += '-';
            i += 3;
        } else {
            id += u[i];
        }
    }
    return id;
}

Text DesktopEntryPath(const Text& id) {
    // An empty id or one holding '/' is refused, so the path names one file directly inside an
    // applications folder.
    if (id.empty() || id.find('/') != Text::npos) return {};
    TextList folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* user = std::getenv("HOME");
    // XDG_DATA_HOME counts only when absolute, else ~/.local/share; user folders come before
    // system ones, and the first readable entry wins.
    if (home && *home == '/')
        folders.push_back(home);
    else if (user && *user)
        folders.push_back(Text(user) + "/.local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    for (const Text& d : Split(dirs && *dirs ? dirs : "/usr/local/share:/usr/share", ":"))
        if (!d.empty() && d[0] == '/') folders.push_back(d);
    for (const Text& folder : folders) {
        const Text path = folder + "/applications/" + id + ".desktop";
        if (::access(path.c_str(), R_OK) == 0) return path;
    }
    return {};
}

Caller CallerOfProcess(int pid) {
    Caller c;
    // A zero or negative pid gives an unknown caller.
    if (pid <= 0) return c;
    const Text proc = "/proc/" + FromNumber(pid);
    c.executable = LinkTarget(proc + "/exe");
    // A program replaced by an upgrade while it runs is still the same program.
    const Text deleted = " (deleted)";
    // The kernel marks a replaced file with this suffix; cutting it lets the path compare with
    // entries and the trusted list.
    if (c.executable.size() > deleted.size() &&
        c.executable.compare(c.executable.size() - deleted.size(), deleted.size(), deleted) == 0)
        c.executable.resize(c.executable.size() - deleted.size());
    if (c.executable.empty()) return c;
    const size_t slash = c.executable.rfind('/');
    // The file's base name is the name unless a matching entry gives one.
    c.name = c.executable.substr(slash == Text::npos ? 0 : slash + 1);

    Text name;
    // The application id the launcher gave the process's scope.
    for (const Text& line : Split(ReadSmallFile(proc + "/cgroup"), "\n")) {
        // Each cgroup line ends in the unit path, and the unit name is its last part.
        const size_t last = line.rfind('/');
        if (last == Text::npos) continue;
        const Text id = ApplicationIdOfUnit(line.substr(last + 1));
        // For a unit that is no app unit the id is empty, DesktopEntryPath gives an empty path and
        // EntryRuns refuses it, so the loop goes on; name is set only on a match.
        if (EntryRuns(DesktopEntryPath(id), c.executable, name)) {
            c.desktopId = id;
            break;
        }
    }
    // The entry GIO's launcher names, for this process and not one it started.
    if (c.desktopId.empty()) {
        // The environment may be larger than other small files, so it gets a 1 MiB limit.
        const Text environ = ReadSmallFile(proc + "/environ", 1 << 20);
        const Text file = EnvironmentOf(environ, "GIO_LAUNCHED_DESKTOP_FILE");
        // The pid is compared as text, against the same digits FromNumber gives.
        if (EnvironmentOf(environ, "GIO_LAUNCHED_DESKTOP_FILE_PID") == FromNumber(pid) &&
            EntryRuns(file, c.executable, name)) {
            const size_t s = file.rfind('/');
            // Takes the base name without its last 8 characters:
            // "/usr/share/applications/org.foo.Bar.desktop" gives "org.foo.Bar".
            c.desktopId = file.substr(s + 1, file.size() - s - 1 - 8); // without ".desktop"
        }
    }
    // The entry's name replaces the file name only when an entry matched and its name is not
    // empty.
    if (!c.desktopId.empty() && !name.empty()) c.name = name;
    return c;
}

TextList TrustedCallers() {
    TextList out;
    for (const Text& e : Split(ReadSetting(keys::kTrustedCallers), ";"))
        if (!e.empty()) out.push_back(DecodeHexEscapes(e, '%'));
    return out;
}

bool IsTrusted(const Caller& caller) {
    // An unknown caller is never trusted, whatever the list holds.
    if (!caller.known()) return false;
    const TextList trusted = TrustedCallers();
    return std::find(trusted.begin(), trusted.end(), caller.executable) != trusted.end();
}

void Trust(const Caller& caller) {
    // A path already in the list is not added twice.
    if (!caller.known() || IsTrusted(caller)) return;
    TextList trusted = TrustedCallers();
    trusted.push_back(caller.executable);
    // Adding the 65th path drops the first, the oldest.
    if (trusted.size() > kMaxTrusted) trusted.erase(trusted.begin());
    Save(trusted);
}

void ForgetTrustedCallers() {
    // An empty list is saved as an empty value.
    Save({});
}

} // namespace zv
