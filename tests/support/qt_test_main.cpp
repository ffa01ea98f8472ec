// GoogleTest entry for the Qt widget tests: a QApplication lives for the whole
// run (not while the tests are only listed). Qt is handed the program's name
// only; without QT_QPA_PLATFORM it runs offscreen.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests fork; the child must not share Qt's threads with the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    char* qargv[] = {argv[0], nullptr};
    QApplication app(qargc, qargv);
    return RUN_ALL_TESTS();
}
