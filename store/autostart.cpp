/*
 * Builds, writes and removes an XDG autostart desktop entry. AutostartPath places it under the
 * config folder, AutostartEntry composes its text with the executable made into one Exec argument,
 * SetAutostart writes or deletes it, and AutostartEnabled checks that a regular file is there.
 */
#include "store/autostart.h"

#include "store/files.h"
#include "store/names.h"

#include <cctype>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace {

// The executable as one argument of an Exec line: quoted when it holds anything but plain
// path characters, with the escapes of a quoted argument and then those of a string value.
Text ExecArgument(const Text& path) {
    // An empty path is never plain, so it becomes a pair of quotes.
    bool plain = !path.empty();
    for (unsigned char c : path)
        if (!(std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+'))
            plain = false;
    if (plain) return path;
    Text quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\"; // "\" in the value
        // A literal '%' is doubled so the Exec line does not read it as a field code:
        // "/opt/50%/zv" holds "%%".
        if (c == '%') quoted += '%';
        quoted += c == '\\' ? Text("\\\\") : Text(1, c);
    }
    return quoted + "\"";
}

Text FolderOf(const Text& path) {
    // Cuts at the last '/': ".../autostart/x.desktop" gives ".../autostart".
    return path.substr(0, path.rfind('/'));
}

} // namespace

Text AutostartPath(const EnvLookup& env) {
    return XdgBaseFolder(env, "XDG_CONFIG_HOME", ".config") + "/autostart/" +
           names::kApplicationId + ".desktop";
}

bool AutostartEnabled(const Text& entryPath) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts while a folder or a broken
    // link does not.
    return ::stat(entryPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Text AutostartEntry(const Text& executable) {
    const Text exec = ExecArgument(executable);
    return Text("[Desktop Entry]\n"
                "Type=Application\n"
                "Name=Zorvane\n"
                "Name[zh_CN]=Zorvane 一号通\n"
                "Comment=Start the Zorvane client with the desktop\n"
                "Comment[zh_CN]=开机时启动 Zorvane 一号通客户端\n") +
           "Exec=" + exec + "\n" + "TryExec=" + exec + "\n" + "Icon=" + names::kApplicationId +
           "\n" +
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool SetAutostart(const Text& entryPath, bool on, const Text& executable) {
    // Removing an entry that is not there counts as success, since autostart is then off as asked.
    if (!on) return ::unlink(entryPath.c_str()) == 0 || errno == ENOENT;
    // The folder is made first, with mode 0700 when it has to be created; the entry is written
    // only if that succeeds.
    return EnsureFolder(FolderOf(entryPath), 0700) &&
           ReplaceFile(entryPath, AutostartEntry(executable), Access::Shared);
}

} // namespace zv
