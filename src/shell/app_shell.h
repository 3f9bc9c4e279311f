#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "shell/early_invoker.h"
#include "shell/invoker.h"

namespace pelr::shell {

// Hands the shell the application's early invoker (early_invoker.h), which
// answers the few reads of the first screen before the set-up ends. A setup
// hook may call it once, from its own thread, before it returns.
using AnswerEarly = std::function<void(std::shared_ptr<EarlyInvoker>)>;

// What the process entry hands the shell: it wires the application (the
// host's start-up) and returns the handler of the application's commands, or
// the error text of a failed start-up. It receives the emitter its
// notification bridge posts events through, and the way to hand over an
// early invoker. Runs once, on a thread of its own that starts as soon as
// the display is open, while the window is made and the page loads (it must
// not touch GTK); the page's application commands that the early invoker
// does not take wait until it returns and are then served in order.
using SetupHook = std::function<std::expected<std::shared_ptr<Invoker>, std::string>(
    std::shared_ptr<Emitter>, AnswerEarly)>;

// This launch's standing on the application's data folder, which the process
// entry settles before run_app: one running program per data folder.
struct DataFolderClaim {
  enum class Standing {
    kNone,           // nothing held (no folder resolved, or a program that keeps
                     // no data): the launch runs as ever, and a set-up that
                     // needs the folder reports what is wrong with it
    kHeld,           // this process holds `folder`: its window answers later
                     // launches on it (window_door.h)
    kHeldElsewhere,  // a running program holds `folder`: hand over to it
                     // (hand_over.h), making nothing
    kRefused,        // `folder` cannot be held: `message` is shown as a failed
                     // start-up, and nothing runs
  };
  Standing standing = Standing::kNone;
  std::filesystem::path folder;
  // kHeldElsewhere: the sentence said when the running window does not come
  // forward; kRefused: the failure's text.
  std::string message;
  // kHeldElsewhere: waits at most the given time for the holder to let go and
  // gives the standing then (kHeld once this process has taken the folder).
  std::function<DataFolderClaim(std::chrono::milliseconds)> await_release;
};

// Runs the application: creates the window of the manifest, starts `setup`
// and at the same time serves the front end from the embedded table on the
// shell's scheme, until the window is closed. A `claim` held elsewhere runs
// none of this: the launch hands over at once (hand_over.h). Returns the
// process's exit status:
//   0   the window was closed, or the running window on the claimed folder
//       came forward;
//   1   `setup` failed or `claim` was refused (after the failure dialog has
//       been closed), or the folder is held elsewhere and its window did not
//       come forward;
//   101 the window could not be created (no display), with a line on stderr.
// When the page asked for a restart, `before_restart` runs (on the main
// thread, once the window is gone; the place to flush what the process still
// holds, such as queued log lines) and then the process image is replaced by
// a fresh start of the same program with the same arguments instead of
// returning.
//
// Arguments it reads: "--automation" lets WebKitWebDriver drive the window
// (tests only). The environment passes through unchanged: the webview keeps
// its storage under $XDG_DATA_HOME/<identifier>/webview, inside the data
// folder, made only by a launch that goes on to run.
// Main thread only; call once per process.
int run_app(int argc, char** argv, DataFolderClaim claim, SetupHook setup,
            std::function<void()> before_restart = {});

}  // namespace pelr::shell
