#pragma once

// Test builds only (PELR_REPLACE_FILE_TEST_HOOKS, on with the tests): a
// function replace_file calls once the new file has its hidden name, just
// before that name is renamed over the target, so that a test can kill the
// writing process at the one moment a crash leaves the hidden copy behind.
// Null, the default, calls nothing. Set it before a replacement starts, from
// the thread that runs it.

namespace pelr::base {

void set_replace_file_pause_for_tests(void (*pause)());

}  // namespace pelr::base
