// The runner of the window tests: one application object for all of them.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // No window test reaches the desktop's own keyring or notification service: without a
    // session bus the remembered password falls back to the settings file at once. The tests
    // that bring a private bus of their own say so.
    if (qEnvironmentVariableIsEmpty("ZORVANE_TEST_KEYRING") &&
        qEnvironmentVariableIsEmpty("ZORVANE_TEST_BUS")) {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("XDG_RUNTIME_DIR");
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
