#pragma once

// Test builds only (PELR_IPC_TEST_HOLD, on with the tests): holds one call of
// an application command before its body runs, so that an end-to-end test
// can look at the window while that call is really pending. The page's bridge
// is frozen, so a test cannot hold a call there.
//
// PELLARION_TEST_HOLD_COMMAND="<command>:<path>" names the command and a file
// that the test owns. The first call of <command> creates the file, which
// tells the test the call is held, and waits until the test removes it (at
// most a minute, so a test that never lets go cannot hang the program);
// later calls run at once. Without the variable, or in a build without the
// option, nothing is held and the variable is never read.
//
// Called by the dispatcher on the task that runs the call, any thread.

#include <string_view>

namespace pelr::ipc {

void hold_call_for_tests(std::string_view command);

}  // namespace pelr::ipc
