/*
 * Tests kit error reporting, covering four things. First, the one-line description built from a
 * TError. Second, the answer RaiseError hands back from the installed handler. Third, the exit
 * with code 1 when the handler answers Quit or gives an answer the error does not allow. Fourth,
 * the AtProgramEnd actions that run before that exit. SetErrorHandler returns the handler it
 * replaces, so a test can put it back.
 */
#include <gtest/gtest.h>

#include "kit/core/error.h"

namespace {

// Both flags are true here, and the next test expects Default and Retry to be returned unchanged
// for this error.
kit::TError OpenError() {
    return {"DBFNTX", 1001, "Open error", "CUSTOMER.dbf", 2, "", true, true};
}

TEST(KitError, DescriptionLine) {
    // The OS code comes first in parentheses. Then come subsystem/code, two spaces, the
    // description, a colon and the file name.
    EXPECT_EQ(kit::DescriptionLine(OpenError()), "(DOS Error 2) DBFNTX/1001  Open error: CUSTOMER.dbf");
}

TEST(KitError, HandlerAnswersArePassedOnWhenTheErrorAllowsThem) {
    auto previous = kit::SetErrorHandler([](const kit::TError&) { return kit::ErrorAnswer::Default; });
    EXPECT_EQ(kit::RaiseError(OpenError()), kit::ErrorAnswer::Default);
    kit::SetErrorHandler([](const kit::TError&) { return kit::ErrorAnswer::Retry; });
    EXPECT_EQ(kit::RaiseError(OpenError()), kit::ErrorAnswer::Retry);
    kit::SetErrorHandler(previous);
}

// EXPECT_EXIT runs each lambda in a child process, so the handlers and end actions installed there
// stay out of this process. Matching "tables closed" on stderr shows the AtProgramEnd action ran
// before exit.
TEST(KitErrorDeathTest, QuitOrAnAnswerTheErrorDoesNotAllowEndsWithCode1AfterTheEndActions) {
    auto quit = [] {
        kit::AtProgramEnd([] { fprintf(stderr, "tables closed\n"); });
        kit::SetErrorHandler([](const kit::TError&) { return kit::ErrorAnswer::Quit; });
        kit::RaiseError(OpenError());
    };
    EXPECT_EXIT(quit(), ::testing::ExitedWithCode(1), "tables closed");
    auto defaultNotAllowed = [] {
        kit::SetErrorHandler([](const kit::TError&) { return kit::ErrorAnswer::Default; });
        // Both flags are false, so the Default answer is not allowed and the program ends with
        // code 1. The empty pattern accepts any stderr.
        kit::TError e{"WINKIT", 6, "Cannot create window or control", "", 0, "", false, false};
        kit::RaiseError(e);
    };
    EXPECT_EXIT(defaultNotAllowed(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
