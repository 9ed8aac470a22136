#include "gui/base/keyring.h"

#include "gui/base/platform.h"
#include "gui/base/qtext.h"
#include "gui/base/sessionbus.h"
#include "store/settings.h"

#include <dlfcn.h>

namespace zv {

namespace {

constexpr int kWaitMs = 1000;

struct Module {
    bool tried = false;
    bool available = false;
    bool asked = false; // the keyring had its one chance to ask the person
    int (*probe)(int) = nullptr;
    int (*ready)(int) = nullptr;
    int (*read)(const char*, const char*, char**, int) = nullptr;
    int (*write)(const char*, const char*, const char*, int) = nullptr;
    int (*remove)(const char*, const char*, int) = nullptr;
    void (*release)(char*) = nullptr;
};

Module& Mod() {
    static Module m;
    return m;
}

template <typename F> bool Bind(void* lib, F& slot, const char* name) {
    slot = reinterpret_cast<F>(dlsym(lib, name));
    return slot != nullptr;
}

keyring::Result Outcome(int r) {
    if (r == 0) return keyring::Result::kDone;
    if (r == 1) return keyring::Result::kNotFound;
    // A keyring that does not answer in time is not asked again in this run.
    Mod().available = false;
    return keyring::Result::kNoKeyring;
}

// Whether the keyring may be used now. One that would ask the person first (it has no
// collection to keep passwords in, or it is locked) gets one chance a run: a declined or
// unanswered prompt leaves it as it was, and it is not asked again.
bool MayUse() {
    if (!keyring::Available()) return false;
    Module& m = Mod();
    if (m.ready(kWaitMs) == 1) return true;
    if (m.asked) {
        m.available = false;
        return false;
    }
    m.asked = true;
    return true;
}

} // namespace

bool keyring::Available() {
    Module& m = Mod();
    if (m.tried) return m.available;
    m.tried = true;
    if (!SessionBusNamed()) return false;
    void* lib =
        dlopen((Proc().libraryDir + "/" + names::kKeyringModule).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    if (!(Bind(lib, m.probe, "zv_keyring_probe") && Bind(lib, m.ready, "zv_keyring_ready") &&
          Bind(lib, m.read, "zv_keyring_read") && Bind(lib, m.write, "zv_keyring_write") &&
          Bind(lib, m.remove, "zv_keyring_remove") && Bind(lib, m.release, "zv_keyring_free")))
        return false;
    m.available = m.probe(kWaitMs) == 1;
    return m.available;
}

keyring::Result keyring::Read(const Text& account, Text& password) {
    password.clear();
    if (!MayUse()) return Result::kNoKeyring;
    char* out = nullptr;
    const Result r = Outcome(
        Mod().read(names::kApplicationId, ToQ(account).toUtf8().constData(), &out, kWaitMs));
    if (out) {
        QString text = QString::fromUtf8(out);
        password = FromQ(text);
        text.fill(QChar(0));
        Mod().release(out); // wipes it
    }
    return r;
}

keyring::Result keyring::Write(const Text& account, const Text& password) {
    if (!MayUse()) return Result::kNoKeyring;
    const Result r = Outcome(Mod().write(names::kApplicationId, ToQ(account).toUtf8().constData(),
                                         ToQ(password).toUtf8().constData(), kWaitMs));
    if (r == Result::kDone) return r;
    // It did not keep the password (a keyring the person declined to create reports the
    // missing collection as a missing entry): it is not asked again in this run.
    Mod().available = false;
    return Result::kNoKeyring;
}

keyring::Result keyring::Remove(const Text& account) {
    if (!MayUse()) return Result::kNoKeyring;
    return Outcome(Mod().remove(names::kApplicationId, ToQ(account).toUtf8().constData(), kWaitMs));
}

Text RememberedPassword(const Text& account) {
    const Text scrambled = ReadSetting(keys::kPassword);
    if (!scrambled.empty()) return UnscramblePassword(scrambled);
    Text password;
    if (!account.empty()) keyring::Read(account, password);
    return password;
}

bool RememberPassword(const Text& account, const Text& previousAccount, const Text& password) {
    if (!account.empty() && keyring::Write(account, password) == keyring::Result::kDone) {
        if (!previousAccount.empty() && previousAccount != account)
            keyring::Remove(previousAccount);
        // A scramble left in the file would be read before the keyring.
        return ReadSetting(keys::kPassword).empty() || WriteSetting(keys::kPassword, "");
    }
    return WriteSetting(keys::kPassword, ScramblePassword(password));
}

bool ForgetPassword(const Text& account) {
    const bool cleared = WriteSetting(keys::kPassword, "");
    if (!account.empty()) keyring::Remove(account);
    return cleared;
}

bool PasswordKeptInFile() {
    return !ReadSetting(keys::kPassword).empty();
}

} // namespace zv
