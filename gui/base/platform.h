// Every message box, file dialog, browser opening, notification and program end goes
// through here, so tests can answer them.
#pragma once

#include "gui/base/notice.h"
#include "net/text.h"

#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zv {

class Notifier;

// Answers of a message box.
enum MessageAnswer { kOk = 0, kCancel = 1, kAbort = 2, kRetry = 3, kIgnore = 4, kYes = 5, kNo = 6 };

// Message box styles, composed as Windows composes them: a button set in the low hexadecimal
// digit, plus icon bits.
namespace box {
inline constexpr int kOkButton = 0x00;
inline constexpr int kOkCancelButtons = 0x01;
inline constexpr int kAbortRetryIgnoreButtons = 0x02;
inline constexpr int kYesNoCancelButtons = 0x03;
inline constexpr int kYesNoButtons = 0x04;
inline constexpr int kRetryCancelButtons = 0x05;
inline constexpr int kButtonsMask = 0x0F;
inline constexpr int kStopIcon = 0x10;
inline constexpr int kQuestionIcon = 0x20;
inline constexpr int kExclamationIcon = 0x30;
inline constexpr int kInformationIcon = 0x40;
inline constexpr int kIconMask = 0xF0;
inline constexpr int kSecondButtonDefault = 0x100; // else the first button is the default
} // namespace box

class Platform {
  public:
    virtual ~Platform() = default;
    // Style: one button set and icon bits of namespace box. An empty title gives the caption
    // "信息：". The combinations Windows leaves undefined are shown by their most severe part:
    // stop + information with the stop icon, question + information with the question icon,
    // exclamation + information with the exclamation icon.
    virtual int MessageBox(const Text& text, int style, const Text& title = {}) = 0;
    // The same box with a check box under the text, labelled checkText: checked tells whether
    // the person ticked it when the box closed. Where no check box can be shown, a plain box.
    virtual int MessageBoxWithCheck(const Text& text, int style, const Text& /*checkText*/,
                                    bool& checked, const Text& title = {}) {
        checked = false;
        return MessageBox(text, style, title);
    }
    // False when no browser could be opened: no launcher, or one that says it found none.
    virtual bool OpenUrl(const Text& url) = 0;
    // A path chosen in an open-file dialog, or empty when cancelled. The dialog starts in the
    // folder of the file chosen last, or in the home folder. filter: ";;" between the choices.
    virtual Text OpenFileName(QWidget* parent, const Text& caption, const Text& filter) = 0;
    // A path chosen in a save-file dialog that starts at the suggested file name in the home
    // folder and adds its extension to a name typed without one; empty when cancelled.
    virtual Text SaveFileName(QWidget* parent, const Text& caption, const Text& filter,
                              const Text& suggested) = 0;
    // A line of text asked for in a small window that belongs to parent's, starting with
    // initial; nothing when cancelled. The text is given as typed: GBK may not hold all of it.
    virtual std::optional<QString> AskText(QWidget* parent, const Text& title, const Text& prompt,
                                           const QString& initial = {}) = 0;
    virtual void EndProgram() = 0;
    virtual bool Ending() const = 0;
    // True when the desktop shows notices: its notification service is on the session bus,
    // or a notification area can show them.
    virtual bool CanNotify() = 0;
    // A notice through the desktop's notification service, else the notification-area icon's.
    virtual void Notify(const Notice& notice) = 0;
};

// The real services of the desktop.
class DesktopPlatform : public Platform {
  public:
    DesktopPlatform();
    ~DesktopPlatform() override;
    int MessageBox(const Text& text, int style, const Text& title = {}) override;
    int MessageBoxWithCheck(const Text& text, int style, const Text& checkText, bool& checked,
                            const Text& title = {}) override;
    bool OpenUrl(const Text& url) override;
    Text OpenFileName(QWidget* parent, const Text& caption, const Text& filter) override;
    Text SaveFileName(QWidget* parent, const Text& caption, const Text& filter,
                      const Text& suggested) override;
    std::optional<QString> AskText(QWidget* parent, const Text& title, const Text& prompt,
                                   const QString& initial = {}) override;
    void EndProgram() override;
    bool Ending() const override { return ending_; }
    bool CanNotify() override;
    void Notify(const Notice& notice) override;
    // The icon that shows the notices where the desktop has no notification service: the main
    // window's.
    void UseTray(QSystemTrayIcon* tray);
    // A question ignores Enter this long after it opened (a quick second press meant for the
    // window behind), and an Enter's auto-repeats always.
    int enterGuardMs = 250;
    // How long the launcher of a browser is given to say whether a browser took the address.
    int openWaitMs = 3000;

  private:
    int ShowBox(const Text& text, int style, const Text& title, const Text& checkText,
                bool* checked);
    bool TrayAvailable() const;
    Notifier& DesktopNotifier();
    void NotifyInTray(const Notice& notice);
    bool ending_ = false;
    QPointer<QSystemTrayIcon> tray_;
    Notice trayNotice_;                  // the notice the tray shows last, for a click on it
    std::unique_ptr<Notifier> notifier_; // made when the first notice is due
    QString lastFolder_;                 // of the file chosen last in an open-file dialog
};

// Opens an address in the default browser; when none can be opened, says so and shows the
// address to copy.
void OpenInBrowser(Platform& platform, const Text& url);

// Qt's own texts (standard dialogs, their buttons, the edit boxes' menus) in the person's
// language, from Qt's translations folder, when a translation is installed there.
void UseQtTranslation();

} // namespace zv
