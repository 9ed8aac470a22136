/*
 * Finds a session bus from the environment alone, connecting nothing.
 */
#include "gui/base/sessionbus.h"

#include "net/text.h"

#include <cstdlib>
#include <sys/stat.h>

namespace zv {

bool SessionBusNamed() {
    // A set but empty address means no bus; the runtime socket is then not checked.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) return *address != '\0';
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    return runtime && *runtime && ::stat((Text(runtime) + "/bus").c_str(), &st) == 0 &&
           S_ISSOCK(st.st_mode);
}

} // namespace zv
