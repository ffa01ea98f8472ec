// The toolkit is prepared once, when the tests run (not when they are listed).
#include <gtest/gtest.h>

#include <memory>

#include "kit/qt/app.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<kit::qt::Application>("qt_window_test"); }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<kit::qt::Application> app_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
    return RUN_ALL_TESTS();
}
