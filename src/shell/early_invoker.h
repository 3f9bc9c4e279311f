#pragma once

#include <string>
#include <string_view>

#include "shell/invoker.h"

namespace pelr::shell {

// What the shell offers each call of an application command that arrives
// while the application is still setting itself up (before the Invoker): the
// few reads the first screen makes may be answered as soon as what they read
// is ready, instead of after the whole set-up. Which ones, and when, the
// application decides; the shell only hands the calls over.
class EarlyInvoker {
 public:
  virtual ~EarlyInvoker() = default;

  // Takes the call and returns true when `name` is a command answered before
  // the set-up ends: it then owns `respond` and answers through it, exactly
  // once, when it can. Returns false, leaving `respond` untouched, for every
  // other command: the call then waits for the Invoker. Called on the main
  // thread only; never blocks it.
  virtual bool try_invoke(std::string_view name, std::string args_json, Responder& respond) = 0;
};

}  // namespace pelr::shell
