/*
 * Loads the skin library by path on first use and looks up each of its functions by name the first
 * time that function is called. The wrappers call through only when both the library and the
 * symbol were found; otherwise they do nothing. One static record holds the handle and lookups for
 * every caller. ApplySavedSkin attaches the saved skin file and, only when the saved aero setting
 * is 1, also applies aero, colour and transparency.
 */
#include "gui/base/skinlib.h"

#include "store/settings.h"

#include <dlfcn.h>

namespace zv {

namespace {

struct Library {
    bool tried = false;
    void* handle = nullptr;
    void* attach = nullptr;
    void* setAero = nullptr;
    void* adjustHsv = nullptr;
    void* adjustAero = nullptr;
    // Each flag marks that a lookup was tried, so a missing symbol is not searched for again.
    bool boundAttach = false, boundSetAero = false, boundHsv = false, boundAero = false;
};

Library& Lib() {
    static Library lib;
    return lib;
}

void* Bind(void*& slot, bool& bound, const char* name) {
    Library& lib = Lib();
    // The open is tried once; a failed open leaves the handle null until UnloadSkinLibrary resets
    // it.
    if (!lib.tried) {
        lib.tried = true;
        lib.handle = dlopen(SkinLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!bound) {
        bound = true;
        slot = lib.handle ? dlsym(lib.handle, name) : nullptr;
    }
    return slot;
}

} // namespace

Text SkinLibraryPath() {
    return Proc().libraryDir + "/" + names::kSkinLibrary;
}

void UnloadSkinLibrary() {
    Library& lib = Lib();
    if (lib.handle) dlclose(lib.handle);
    // Clearing every flag along with the handle makes the next wrapper call open the library and
    // look up its symbol afresh.
    lib = Library{};
}

void SkinAttach(const Text& path) {
    Library& l = Lib();
    if (auto f = reinterpret_cast<int (*)(const char*, const char*)>(
            Bind(l.attach, l.boundAttach, "SkinH_AttachEx")))
        f(path.c_str(), nullptr);
}

void SkinSetAero(int on) {
    Library& l = Lib();
    if (auto f = reinterpret_cast<int (*)(int)>(Bind(l.setAero, l.boundSetAero, "SkinH_SetAero")))
        f(on);
}

void SkinAdjustHSV(int hue, int saturation, int brightness) {
    Library& l = Lib();
    if (auto f = reinterpret_cast<int (*)(int, int, int)>(
            Bind(l.adjustHsv, l.boundHsv, "SkinH_AdjustHSV")))
        f(hue, saturation, brightness);
}

void SkinAdjustAero(int alpha) {
    Library& l = Lib();
    // The function takes nine ints; only the first carries a value, the rest are passed as zero.
    if (auto f = reinterpret_cast<int (*)(int, int, int, int, int, int, int, int, int)>(
            Bind(l.adjustAero, l.boundAero, "SkinH_AdjustAero")))
        f(alpha, 0, 0, 0, 0, 0, 0, 0, 0);
}

void ApplySavedSkin() {
    SkinAttach(SkinPath(ReadSetting(keys::kSkinFile)));
    if (ReadIntSetting(keys::kAero) == 1) {
        SkinSetAero(1);
        SkinAdjustHSV(ReadIntSetting(keys::kHue), ReadIntSetting(keys::kSaturation),
                      ReadIntSetting(keys::kBrightness));
        SkinAdjustAero(ReadIntSetting(keys::kTransparency));
    }
}

} // namespace zv
