/*
 * Pins the exact wording of the text shown when the program cannot start: a fixed opening line,
 * the failure message untouched, then fixed advice, with a blank line between the parts.
 */
#include "shell/startup_failure.h"

#include <gtest/gtest.h>

namespace pelr::shell {
namespace {

constexpr std::string_view kAdvice =
    "Check available disk space and file permissions, then restart the app. If the problem "
    "persists, contact support.";

TEST(StartupFailure, DialogText) {
  EXPECT_EQ(startup_failure_text("failed to resolve database path: Permission denied"),
            "Pellarion could not start:\n\nfailed to resolve database path: Permission "
            "denied\n\n" +
                std::string(kAdvice));
  // A message of several paragraphs is shown unchanged inside the frame.
  EXPECT_EQ(startup_failure_text("first\n\nsecond"),
            "Pellarion could not start:\n\nfirst\n\nsecond\n\n" + std::string(kAdvice));
  // An empty message keeps both separators, so four newlines stand between the opening line and
  // the advice.
  EXPECT_EQ(startup_failure_text(""), "Pellarion could not start:\n\n\n\n" + std::string(kAdvice));
  EXPECT_EQ(kStartupFailureTitle, "Pellarion failed to start");
}

}  // namespace
}  // namespace pelr::shell
