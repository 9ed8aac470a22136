#include "gui/base/geometry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace zv {

namespace {

void Line(QByteArray& out, const QString& name, const QRect& r) {
    out += name.toUtf8() + ' ' + QByteArray::number(r.x()) + ' ' + QByteArray::number(r.y()) + ' ' +
           QByteArray::number(r.width()) + ' ' + QByteArray::number(r.height()) + '\n';
}

// What a box holds, on a line of its own: "text:" + name, a space, the text in one line.
void TextLine(QByteArray& out, const QString& name, QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    out += "text:" + name.toUtf8() + ' ' + text.toUtf8() + '\n';
}

// A label's text colour, on a line of its own: "color:" + name, a space, "#rrggbb".
void ColourLine(QByteArray& out, const QString& name, const QColor& colour) {
    out += "color:" + name.toUtf8() + ' ' + colour.name().toLatin1() + '\n';
}

QRect Global(const QWidget* w, const QRect& local) {
    return QRect(w->mapToGlobal(local.topLeft()), local.size());
}

void Report(const QString& path) {
    QByteArray out;
    // A request waits: the busy cursor is over every window.
    if (const QCursor* c = QGuiApplication::overrideCursor(); c && c->shape() == Qt::WaitCursor)
        out += "cursor:busy\n";
    // The control that has the keyboard: "focus:" + its name.
    if (const QWidget* f = QApplication::focusWidget(); f && !f->objectName().isEmpty())
        out += "focus:" + f->objectName().toUtf8() + '\n';
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        const QString window = top->objectName().isEmpty()
                                   ? QString::fromLatin1(top->metaObject()->className())
                                   : top->objectName();
        Line(out, QStringLiteral("window:") + window, top->frameGeometry());
        // The control that has the keyboard whenever the window is active: "focus:" + the
        // window's name, "/" and the control's.
        if (const QWidget* f = top->focusWidget(); f && !f->objectName().isEmpty())
            out += "focus:" + window.toUtf8() + '/' + f->objectName().toUtf8() + '\n';
        // An open menu's named items: "menu:" + the item's name.
        if (auto* menu = qobject_cast<QMenu*>(top))
            for (QAction* a : menu->actions())
                if (!a->objectName().isEmpty() && a->isVisible())
                    Line(out, QStringLiteral("menu:") + a->objectName(),
                         Global(menu, menu->actionGeometry(a)));
        // A window Qt makes without a name (a message box, the notification-area icon's own
        // balloon): what its labels say, on one line under its class.
        if (top->objectName().isEmpty()) {
            QStringList texts;
            for (const QLabel* l : top->findChildren<QLabel*>())
                if (!l->text().isEmpty()) texts << l->text();
            if (!texts.isEmpty()) TextLine(out, window, texts.join(QLatin1Char(' ')));
        }
        for (QWidget* w : top->findChildren<QWidget*>()) {
            // A window's own controls; a window that belongs to it reports its own.
            if (w->objectName().isEmpty() || !w->isVisible() || w->window() != top) continue;
            Line(out, w->objectName(), Global(w, w->rect()));
            Line(out, window + QStringLiteral("/") + w->objectName(), Global(w, w->rect()));
            if (auto* label = qobject_cast<QLabel*>(w)) {
                ColourLine(out, w->objectName(), label->palette().color(label->foregroundRole()));
                TextLine(out, w->objectName(), label->text());
            }
            if (!w->isEnabled()) out += "disabled:" + w->objectName().toUtf8() + '\n';
            // A standard dialog's buttons, as they read.
            if (auto* buttons = qobject_cast<QDialogButtonBox*>(w)) {
                QStringList texts;
                for (const QAbstractButton* b : buttons->buttons())
                    texts << b->text();
                TextLine(out, w->objectName(), texts.join(QLatin1Char(' ')));
            }
            if (auto* edit = qobject_cast<QLineEdit*>(w);
                edit && edit->echoMode() == QLineEdit::Normal)
                TextLine(out, w->objectName(), edit->text());
            if (auto* tabs = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < tabs->count(); ++i)
                    Line(out, w->objectName() + QStringLiteral("#") + QString::number(i),
                         Global(tabs->tabBar(), tabs->tabBar()->tabRect(i)));
            if (auto* list = qobject_cast<QListWidget*>(w))
                for (int i = 0; i < list->count(); ++i)
                    Line(out, w->objectName() + QStringLiteral("#") + QString::number(i),
                         Global(list->viewport(), list->visualItemRect(list->item(i))));
            // A table's rows, and what each cell holds: "text:" + name#row/column.
            if (auto* table = qobject_cast<QTableWidget*>(w)) {
                for (int i = 0; i < table->rowCount() && i < 50; ++i) {
                    const QString row = w->objectName() + QStringLiteral("#") + QString::number(i);
                    if (table->item(i, 0))
                        Line(out, row,
                             Global(table->viewport(), table->visualItemRect(table->item(i, 0))));
                    for (int c = 0; c < table->columnCount(); ++c)
                        if (const QTableWidgetItem* item = table->item(i, c))
                            TextLine(out, row + QStringLiteral("/") + QString::number(c),
                                     item->text());
                }
                // The rows a search left shown, by their first two columns.
                for (int i = 0, shown = 0; i < table->rowCount() && shown < 20; ++i) {
                    if (table->isRowHidden(i) || !table->item(i, 0) || !table->item(i, 1)) continue;
                    ++shown;
                    TextLine(out, w->objectName() + QStringLiteral("#shown"),
                             table->item(i, 0)->text() + QLatin1Char('|') +
                                 table->item(i, 1)->text());
                }
            }
        }
    }
    QFile f(path + QStringLiteral(".part"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(out) == out.size()) {
        f.close();
        // Replaced in one step: a reader never finds the file missing.
        std::rename(QFile::encodeName(f.fileName()).constData(),
                    QFile::encodeName(path).constData());
    }
}

} // namespace

void StartGeometryReport() {
    const QString path = qEnvironmentVariable("ZORVANE_GEOMETRY_FILE");
    if (path.isEmpty()) return;
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [path] { Report(path); });
    timer->start(150);
}

} // namespace zv
