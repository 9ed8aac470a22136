// Small building blocks shared by the windows.
#pragma once

#include "gui/base/qtext.h"
#include "net/text.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

namespace zv {

// Creates a named child at a fixed place; the object name is the control's name.
template <typename T, typename... Args>
T* Make(QWidget* parent, const char* name, const QRect& place, Args&&... args) {
    T* w = new T(std::forward<Args>(args)..., parent);
    w->setObjectName(U(name));
    w->setGeometry(place);
    return w;
}

// A label (canvas, picture, link) that reports the mouse button released over it.
class ClickLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ClickLabel(QWidget* parent = nullptr);
    std::function<void(Qt::MouseButton)> onRelease;
    // What a screen reader calls it and presents it as (a link, a button), with a press that
    // does what a left click does. Reachable with Tab and pressed with Space or Enter when
    // reachable is true.
    void ActAs(QAccessible::Role role, const QString& name, bool reachable);
    QAccessible::Role role() const { return role_; }
    // As a left click.
    void Press();

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

  private:
    QAccessible::Role role_ = QAccessible::StaticText;
};

// A label for text the program puts there: the text fits, or it is shown cut at the right
// with "…" and the whole of it in the tooltip. text() stays the whole text.
class ElidingLabel : public QLabel {
  public:
    explicit ElidingLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    bool elided() const;

  protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
};

// A drop-down list whose current text fits, or is shown cut in the middle (so the items
// "zrv_SetBotherVox1.pcm" to "…4.pcm" stay told apart) with the whole text in the tooltip;
// its open list is as wide as its widest item.
class ElidingComboBox : public QComboBox {
  public:
    explicit ElidingComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    bool elided() const;
    void showPopup() override;

  protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

  private:
    QRect TextField() const;
};

// Items of a list or table whose text is cut at the right (as item views cut it) show the
// whole text in their tooltip.
void TipWhenElided(QAbstractItemView* view);

// Names a control by the label beside it: the label becomes its buddy, and the control's
// accessible name is the label's words without the colon, or name where the words alone
// would not tell it apart.
void NameByLabel(QLabel* label, QWidget* control, const char* name = nullptr);

// A top-level window belongs to owner's window: window managers and compositors keep it above
// that one (WM_TRANSIENT_FOR, the xdg toplevel's parent). X11 window managers do so only for
// dialogs, so every such window is a Qt::Dialog or a Qt::Tool. Call it before the window is
// first shown; the owner need not be shown yet. Nothing happens without an owner.
void BelongTo(QWidget* window, QWidget* owner);

// Runs once the window has been drawn for the first time (after that paint has ended), or when
// it goes before it was ever drawn: work that need not hold up the first window a person sees.
void AfterFirstPaint(QWidget* window, std::function<void()> run);

// The kinds of control the layouts are made of, each at its fixed place. A caption is a
// label whose text is fixed; a value label shows text the program puts there, never markup,
// and is an ElidingLabel. A drop-down list is an ElidingComboBox.
QLabel* Caption(QWidget* parent, const char* text, const QRect& place, const char* name = nullptr);
QLabel* ValueLabel(QWidget* parent, const char* name, const QRect& place);
QPushButton* Button(QWidget* parent, const char* name, const char* text, const QRect& place);
// A menu item whose object name is its caption (the tests and the geometry report find it so);
// choosing it runs action while context lives.
QAction* MenuItem(QMenu* menu, const char* caption, QObject* context, std::function<void()> action);
QGroupBox* Group(QWidget* parent, const char* name, const char* title, const QRect& place);
// A drop-down list whose items carry integer values; the first is selected.
void AddValueItems(QComboBox* box, std::initializer_list<std::pair<const char*, int>> items);
void AddValueItems(QComboBox* box, const std::vector<std::pair<const char*, int>>& items);
// The selected item's value, or -1 with nothing selected.
int SelectedValue(const QComboBox* box);

// Places a child (already sized) centred on the screen, then moves its left edge
// relative to the parent's; the top stays centred. Never past an edge of the screen.
QPoint NearParentPosition(int childWidth, int childHeight, int parentLeft, int parentWidth,
                          int screenWidth, int screenHeight);
// The same by the windows' outer sizes, frames included; a child not shown yet is taken to
// get the frame its parent has.
void PlaceNearParent(QWidget* child, QWidget* parent);

// The program's style: Fusion, with password boxes masked by "*".
void InstallProgramStyle();

// The icon of the program, drawn rather than shipped.
QIcon ProgramIcon();

// The picture an image file's bytes hold, as QPixmap::loadFromData reads it; false (and the
// picture unchanged) when they hold none.
bool LoadPicture(QPixmap& picture, const QByteArray& bytes);

} // namespace zv
