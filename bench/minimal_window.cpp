// The least a Qt Widgets program shows: one window with one line of Chinese text, so that it
// looks up a font for Chinese as the client does. The reference of the start-up benchmarks.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QString::fromUtf8("请输入账号、密码和验证码"));
    label.setWindowTitle(QString::fromUtf8("最小窗口"));
    label.resize(333, 219);
    label.show();
    return app.exec();
}
