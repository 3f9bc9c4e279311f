// The process entry: the window and its front end. Until the application's
// start-up and command dispatcher are wired in, no command exists: every name
// is answered as unknown, so nothing pretends to work.

#include <memory>

#include "shell/app_shell.h"

namespace {

class NoCommands final : public pelr::shell::Invoker {
 public:
  bool invoke(std::string_view, std::string, pelr::shell::Responder) override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
  return pelr::shell::run_app(argc, argv, [](std::shared_ptr<pelr::shell::Emitter>) {
    return std::expected<std::shared_ptr<pelr::shell::Invoker>, std::string>(
        std::make_shared<NoCommands>());
  });
}
