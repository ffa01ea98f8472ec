// GoogleTest entry for the browse tests: a QApplication lives for the whole
// run (not while the tests are only listed).
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests fork; the child must not share Qt's threads with the parent.
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    std::unique_ptr<QApplication> app;
    if (!::testing::GTEST_FLAG(list_tests)) {
        static int qargc = 1;
        static char name[] = "browse_tests";
        static char* qargv[] = {name, nullptr};
        app = std::make_unique<QApplication>(qargc, qargv);
    }
    return RUN_ALL_TESTS();
}
