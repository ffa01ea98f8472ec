// GoogleTest entry for widget tests: a QApplication lives for the whole run
// (not while the tests are only listed).
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> app;
    if (!::testing::GTEST_FLAG(list_tests)) {
        static int qargc = 1;
        static char name[] = "title_test";
        static char* qargv[] = {name, nullptr};
        app = std::make_unique<QApplication>(qargc, qargv);
    }
    return RUN_ALL_TESTS();
}
