#include "gui/base/widgets.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QBuffer>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QIconEngine>
#include <QImageReader>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace zv {

namespace {
// A clickable label as a screen reader sees it: its role, its name, and a press.
class ClickLabelAccessible : public QAccessibleWidget {
  public:
    explicit ClickLabelAccessible(ClickLabel* label) : QAccessibleWidget(label, label->role()) {}
    // Made when the label is first built, before it is told what it acts as.
    QAccessible::Role role() const override { return static_cast<ClickLabel*>(widget())->role(); }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            static_cast<ClickLabel*>(widget())->Press();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* ClickLabelInterface(const QString& className, QObject* object) {
    if (className != QLatin1String("zv::ClickLabel") || !object || !object->isWidgetType())
        return nullptr;
    return new ClickLabelAccessible(static_cast<ClickLabel*>(object));
}
} // namespace

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) {
    static const bool installed = (QAccessible::installFactory(ClickLabelInterface), true);
    (void)installed;
}

void ClickLabel::ActAs(QAccessible::Role role, const QString& name, bool reachable) {
    role_ = role;
    setAccessibleName(name);
    setFocusPolicy(reachable ? Qt::StrongFocus : Qt::NoFocus);
}

void ClickLabel::Press() {
    if (onRelease) onRelease(Qt::LeftButton);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (onRelease && rect().contains(e->position().toPoint())) onRelease(e->button());
}

void ClickLabel::keyPressEvent(QKeyEvent* e) {
    if (focusPolicy() != Qt::NoFocus && !e->isAutoRepeat() &&
        (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        Press();
        return;
    }
    QLabel::keyPressEvent(e);
}

void ClickLabel::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    if (!hasFocus()) return;
    // Where the keyboard is, as buttons show it.
    QPainter p(this);
    QStyleOptionFocusRect o;
    o.initFrom(this);
    o.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
}

void NameByLabel(QLabel* label, QWidget* control, const char* name) {
    label->setBuddy(control);
    if (name) {
        control->setAccessibleName(U(name));
        return;
    }
    QString words = label->text();
    words.remove(QLatin1Char('&'));
    while (words.endsWith(QLatin1Char(':')) || words.endsWith(QChar(0xFF1A)))
        words.chop(1);
    control->setAccessibleName(words.trimmed());
}

namespace {
// Ties a window to its owner's each time it is shown: its native window exists then, and the
// window system has not been told to show it yet.
class TieWhenShown : public QObject {
  public:
    TieWhenShown(QWidget* window, QWidget* owner) : QObject(window), owner_(owner) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show && owner_) {
            QWidget* top = owner_->window();
            top->winId(); // an owner not shown yet gets its native window now
            if (QWindow* w = static_cast<QWidget*>(watched)->windowHandle())
                w->setTransientParent(top->windowHandle());
        }
        return false;
    }

  private:
    QPointer<QWidget> owner_;
};
} // namespace

namespace {
class FirstPaint : public QObject {
  public:
    FirstPaint(QWidget* window, std::function<void()> run) : QObject(window), run_(std::move(run)) {
        window->installEventFilter(this);
    }
    ~FirstPaint() override {
        if (run_) run_(); // the window went before it was drawn
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && run_) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, std::exchange(run_, nullptr));
            deleteLater();
        }
        return false;
    }

  private:
    std::function<void()> run_;
};
} // namespace

void AfterFirstPaint(QWidget* window, std::function<void()> run) {
    new FirstPaint(window, std::move(run));
}

void BelongTo(QWidget* window, QWidget* owner) {
    if (owner) new TieWhenShown(window, owner);
}

QLabel* Caption(QWidget* parent, const char* text, const QRect& place, const char* name) {
    QLabel* l = new QLabel(U(text), parent);
    if (name) l->setObjectName(U(name));
    l->setGeometry(place);
    return l;
}

bool ElidingLabel::elided() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 2 * margin();
}

void ElidingLabel::paintEvent(QPaintEvent* e) {
    if (!elided()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&p, r, static_cast<int>(alignment()), palette(), isEnabled(),
                          fontMetrics().elidedText(text(), Qt::ElideRight, r.width()),
                          foregroundRole());
}

namespace {
// A control without a tooltip of its own shows its whole text as the tooltip while the text is
// cut; true when the event was a tooltip request and has been answered.
bool AnswerCutTextTip(QEvent* e, QWidget* w, bool cut, const QString& text) {
    if (e->type() != QEvent::ToolTip || !w->toolTip().isEmpty()) return false;
    if (cut)
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text, w);
    else
        QToolTip::hideText();
    return true;
}
} // namespace

bool ElidingLabel::event(QEvent* e) {
    return AnswerCutTextTip(e, this, elided(), text()) || QLabel::event(e);
}

QRect ElidingComboBox::TextField() const {
    QStyleOptionComboBox o;
    initStyleOption(&o);
    return style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, this);
}

bool ElidingComboBox::elided() const {
    return !isEditable() && fontMetrics().horizontalAdvance(currentText()) > TextField().width();
}

void ElidingComboBox::paintEvent(QPaintEvent* e) {
    if (!elided()) {
        QComboBox::paintEvent(e);
        return;
    }
    QStylePainter p(this);
    p.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox o;
    initStyleOption(&o);
    p.drawComplexControl(QStyle::CC_ComboBox, o);
    o.currentText = fontMetrics().elidedText(o.currentText, Qt::ElideMiddle, TextField().width());
    p.drawControl(QStyle::CE_ComboBoxLabel, o);
}

bool ElidingComboBox::event(QEvent* e) {
    return AnswerCutTextTip(e, this, elided(), currentText()) || QComboBox::event(e);
}

void ElidingComboBox::showPopup() {
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, view()->fontMetrics().horizontalAdvance(itemText(i)));
    // Room for the item's margins and a scroll bar.
    view()->setMinimumWidth(
        widest + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 24);
    QComboBox::showPopup();
}

namespace {
class ElidedTipDelegate : public QStyledItemDelegate {
  public:
    explicit ElidedTipDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}
    // A list lays its items out as wide as their text; they are cut where the list ends.
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, Visible(option), index);
    }
    bool helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (e->type() != QEvent::ToolTip || index.data(Qt::ToolTipRole).isValid())
            return QStyledItemDelegate::helpEvent(e, view, option, index);
        QStyleOptionViewItem o = Visible(option);
        initStyleOption(&o, index);
        const QWidget* w = o.widget ? o.widget : view;
        const QRect text = w->style()->subElementRect(QStyle::SE_ItemViewItemText, &o, w);
        // The style keeps a margin of its own on both sides of the text.
        const int margin = w->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        if (o.fontMetrics.horizontalAdvance(o.text) > text.width() - 2 * margin)
            QToolTip::showText(e->globalPos(), o.text, view);
        else
            QToolTip::hideText();
        return true;
    }

  private:
    QStyleOptionViewItem Visible(const QStyleOptionViewItem& option) const {
        QStyleOptionViewItem o = option;
        if (qobject_cast<QListView*>(view_))
            o.rect.setRight(std::min(o.rect.right(), view_->viewport()->rect().right()));
        return o;
    }
    QAbstractItemView* view_;
};
} // namespace

void TipWhenElided(QAbstractItemView* view) {
    view->setTextElideMode(Qt::ElideRight);
    view->setItemDelegate(new ElidedTipDelegate(view));
    if (qobject_cast<QListView*>(view)) view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QLabel* ValueLabel(QWidget* parent, const char* name, const QRect& place) {
    QLabel* l = Make<ElidingLabel>(parent, name, place);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QAction* MenuItem(QMenu* menu, const char* caption, QObject* context,
                  std::function<void()> action) {
    QAction* a = menu->addAction(U(caption));
    a->setObjectName(U(caption));
    QObject::connect(a, &QAction::triggered, context, [action = std::move(action)] { action(); });
    return a;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, const QRect& place) {
    QPushButton* b = Make<QPushButton>(parent, name, place);
    b->setText(U(text));
    b->setAutoDefault(false);
    return b;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* title, const QRect& place) {
    QGroupBox* g = Make<QGroupBox>(parent, name, place);
    g->setTitle(U(title));
    return g;
}

void AddValueItems(QComboBox* box, std::initializer_list<std::pair<const char*, int>> items) {
    AddValueItems(box, std::vector<std::pair<const char*, int>>(items));
}

void AddValueItems(QComboBox* box, const std::vector<std::pair<const char*, int>>& items) {
    for (const auto& [text, value] : items)
        box->addItem(U(text), value);
    box->setCurrentIndex(0);
}

int SelectedValue(const QComboBox* box) {
    return box->currentIndex() < 0 ? -1 : box->currentData().toInt();
}

QPoint NearParentPosition(int w, int h, int parentLeft, int parentWidth, int screenWidth,
                          int screenHeight) {
    int left = (screenWidth - w) / 2;
    int top = (screenHeight - h) / 2;
    const double x = parentLeft - (static_cast<double>(w) - parentWidth) / 2.0;
    left = x >= -1e-7 ? static_cast<int>(x) : parentLeft;
    if (x - (static_cast<double>(screenWidth) - w) > 1e-7) left = screenWidth - w;
    // A parent partly off the screen, or a child larger than the screen, would put the child
    // past an edge; its left and top edges stay on the screen.
    left = std::max(0, std::min(left, screenWidth - w));
    top = std::max(0, std::min(top, screenHeight - h));
    return {left, top};
}

namespace {
// Places the child once more when the window manager has framed it: only then is its outer
// size known, and a position it is given is that of its frame.
class PlaceWhenFramed : public QObject {
  public:
    PlaceWhenFramed(QWidget* child, QWidget* parent)
        : QObject(child), child_(child), parent_(parent) {
        child->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if ((e->type() == QEvent::Move || e->type() == QEvent::Resize ||
             e->type() == QEvent::Show) &&
            child_->isVisible() && child_->frameGeometry().size() != child_->size()) {
            child_->removeEventFilter(this);
            deleteLater();
            PlaceNearParent(child_, parent_);
        }
        return false;
    }

  private:
    QWidget* child_;
    QPointer<QWidget> parent_;
};
} // namespace

void PlaceNearParent(QWidget* child, QWidget* parent) {
    const QScreen* screen =
        parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    QSize outer = child->frameGeometry().size();
    if (outer == child->size() && parent && parent->frameGeometry().size() != parent->size()) {
        // Not framed yet: taken to get the frame its parent has, and placed again once framed.
        outer += parent->frameGeometry().size() - parent->size();
        new PlaceWhenFramed(child, parent);
    }
    const QRect p = parent ? parent->frameGeometry()
                           : QRect(s.x() + (s.width() - outer.width()) / 2, 0, outer.width(), 0);
    child->move(s.topLeft() + NearParentPosition(outer.width(), outer.height(), p.left() - s.x(),
                                                 p.width(), s.width(), s.height()));
}

namespace {
// An icon made when it is first drawn or measured. A menu bar asks for its extension button's
// icon when it is built; reading that icon's image files then has Qt load every image format
// plugin, before the first window is drawn, for a button that shows only when the menus do
// not fit.
class LaterIcon : public QIconEngine {
  public:
    explicit LaterIcon(std::function<QIcon()> make) : make_(std::move(make)) {}
    void paint(QPainter* p, const QRect& r, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(p, r, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return made_ && icon_.isNull(); }
    QIconEngine* clone() const override {
        if (made_) return new LaterIcon([icon = icon_] { return icon; });
        return new LaterIcon(make_);
    }

  private:
    QIcon& Icon() {
        if (!made_) {
            icon_ = make_();
            made_ = true;
        }
        return icon_;
    }
    std::function<QIcon()> make_;
    QIcon icon_;
    bool made_ = false;
};

class ProgramStyle : public QProxyStyle {
  public:
    ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (icon != SP_ToolBarHorizontalExtensionButton || option)
            return QProxyStyle::standardIcon(icon, option, widget);
        // The icon depends only on the layout direction, taken as it is now.
        QStyleOption now;
        now.direction = widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
        const QStyle* base = baseStyle();
        return QIcon(
            new LaterIcon([base, icon, now] { return base->standardIcon(icon, &now, nullptr); }));
    }
};
} // namespace

void InstallProgramStyle() {
    QApplication::setStyle(new ProgramStyle);
}

namespace {
QIcon DrawProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(24, 110, 200));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
        p.setPen(QPen(Qt::white, size / 8.0));
        const double m = size * 0.28;
        p.drawLine(QPointF(m, m), QPointF(size - m, m));
        p.drawLine(QPointF(size - m, m), QPointF(m, size - m));
        p.drawLine(QPointF(m, size - m), QPointF(size - m, size - m));
        icon.addPixmap(pm);
    }
    return icon;
}
} // namespace

bool LoadPicture(QPixmap& picture, const QByteArray& bytes) {
    // Qt offers bytes of a format it reads itself to every image format plugin first, loading
    // them all: a PNG goes straight to Qt's own reader.
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (!image.isNull()) {
            picture = QPixmap::fromImage(std::move(image));
            return true;
        }
    }
    return picture.loadFromData(bytes);
}

QIcon ProgramIcon() {
    // Drawn once for every window; never destroyed, as no pixmap may outlive the application.
    static const QIcon* const icon = new QIcon(DrawProgramIcon());
    return *icon;
}

} // namespace zv
