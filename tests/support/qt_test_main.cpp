// GoogleTest entry for the Qt widget tests. While the tests run (not while
// they are only listed) the toolkit is prepared as the program prepares it:
// Qt handed the program's name only, the Qt window system and the panel
// peers installed. Without QT_QPA_PLATFORM Qt runs offscreen.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "kit/qt/app.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests fork; the child must not share Qt's threads with the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    kit::qt::Application app(argv[0]);
    return RUN_ALL_TESTS();
}
