// A keyring module for tests, in place of zvkeyring.so: a keyring that would ask the person
// first (it has no collection, or is locked), where the person declines. A declined unlock
// finds nothing; a declined creation reports the missing collection as a missing entry.
// fake_keyring_calls() counts the calls that would have asked.
#include <cstdlib>

namespace {
int calls = 0;
}

extern "C" {

__attribute__((visibility("default"))) int zv_keyring_probe(int) {
    return 1;
}
__attribute__((visibility("default"))) int zv_keyring_ready(int) {
    return 0;
}
__attribute__((visibility("default"))) int zv_keyring_read(const char*, const char*, char** out,
                                                           int) {
    ++calls;
    *out = nullptr;
    return 1;
}
__attribute__((visibility("default"))) int zv_keyring_write(const char*, const char*, const char*,
                                                            int) {
    ++calls;
    return 1;
}
__attribute__((visibility("default"))) int zv_keyring_remove(const char*, const char*, int) {
    ++calls;
    return 0;
}
__attribute__((visibility("default"))) void zv_keyring_free(char* p) {
    std::free(p);
}
__attribute__((visibility("default"))) int fake_keyring_calls() {
    return calls;
}

} // extern "C"
