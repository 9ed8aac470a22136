// The settings file's sections and keys, and the names of the program's files: each spelled
// once, here.
#pragma once

namespace zv {

// Where a setting is read from: the user's file, the installation's (never written), or the
// user's file and, when it has no value, the installation's.
enum class SettingSource { kUser, kInstallation, kUserThenInstallation };

// A setting: its section and key. Names are matched without regard to case in the file.
struct SettingKey {
    const char* section;
    const char* key;
    SettingSource source = SettingSource::kUser;
};

namespace keys {
// The remembered sign-in.
inline constexpr SettingKey kRemember{"phone", "selected"};
inline constexpr SettingKey kUser{"phone", "user"};
inline constexpr SettingKey kPassword{"phone", "pass"};
// The skin and its adjustments.
inline constexpr SettingKey kSkinIndex{"set", "skin"};
inline constexpr SettingKey kSkinFile{"set", "skinF"};
inline constexpr SettingKey kAero{"set", "Aero"};
inline constexpr SettingKey kHue{"set", "SD"};
inline constexpr SettingKey kSaturation{"set", "BHD"};
inline constexpr SettingKey kBrightness{"set", "LD"};
inline constexpr SettingKey kTransparency{"set", "TMD"};
// The balance under which the client warns, in 元 with at most two decimals; "0" turns the
// warning off.
inline constexpr SettingKey kLowBalance{"set", "lowBalance"};
// The days the balance is still to last, by the spending of the last 30 days, under which the
// client warns too; "0" or missing: no warning by days.
inline constexpr SettingKey kLowDays{"set", "lowDays"};
// The programs the person let dial through the client without asking first, by executable,
// each percent-encoded, apart by ";".
inline constexpr SettingKey kTrustedCallers{"set", "dialWithoutAsking"};
// What the installation brings; never written by the program. An upgrade brings new "about"
// texts; a user's own "server" (a test portal) goes before the installation's.
inline constexpr SettingKey kVersion{"about", "ver", SettingSource::kInstallation};
inline constexpr SettingKey kNotice{"about", "about", SettingSource::kInstallation};
inline constexpr SettingKey kPortalHost{"server", "portal", SettingSource::kUserThenInstallation};
inline constexpr SettingKey kSiteHost{"server", "site", SettingSource::kUserThenInstallation};
} // namespace keys

// A contact of the phone book is a section named after the contact, with these keys.
namespace contact {
inline constexpr const char* kNumber = "phonenumber";
inline constexpr const char* kQq = "QQ";
} // namespace contact

// A forwarding plan is a section "plan1", "plan2", ... in the person's order, with these keys
// (a number and a memo for each place from 1, the options by the options form's field names);
// the section "state" keeps the active plan and how far the schedules were watched.
namespace plan {
inline constexpr const char* kSectionPrefix = "plan";
inline constexpr const char* kName = "name";
inline constexpr const char* kNumber = "number";
inline constexpr const char* kMemo = "memo";
inline constexpr const char* kDays = "days";
inline constexpr const char* kTime = "time";
inline constexpr const char* kStateSection = "state";
inline constexpr const char* kActive = "active";
inline constexpr const char* kWatched = "watched";
} // namespace plan

namespace names {
inline constexpr const char* kSettingsFile = "config.ini";
inline constexpr const char* kPhoneBookFile = "phonebook.dat";
inline constexpr const char* kCallHistoryFile = "callhistory.dat";
inline constexpr const char* kReadingsFile = "readings.dat";
inline constexpr const char* kPlansFile = "forwardplans.dat";
inline constexpr const char* kSkinsFolder = "Skins";
inline constexpr const char* kBannerFile = "gonggao.png";
inline constexpr const char* kSkinLibrary = "Skin.so";
inline constexpr const char* kSoundModule = "zvsound.so";
inline constexpr const char* kKeyringModule = "zvkeyring.so";
// The folder of the program's own files under each XDG base folder, and of its socket.
inline constexpr const char* kUserFolder = "zorvane";
// The one name of the desktop entry, the icon, the metadata and the keyring's entries.
inline constexpr const char* kApplicationId = "com.zorvane.Client";
// The program's name as the desktop's menu shows it (the desktop entry's Name), in UTF-8.
inline constexpr const char* kApplicationName = "Zorvane 一号通";
} // namespace names

} // namespace zv
