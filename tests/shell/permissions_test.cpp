/*
 * Checks which requests from a page are let through before they are routed. admit_request takes
 * the requested name and whether the page is the application's own content. It returns either the
 * name split into group and command, for plugin operations, or the text of the refusal. The last
 * test fixes the wording of the messages sent back when routing fails.
 */
#include "shell/permissions.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelr::shell {
namespace {

TEST(Permissions, AdmissionOfTheApplicationsOwnContent) {
  struct Case {
    std::string_view name;
    std::string_view refusal;  // empty: admitted
    // Both stay empty for application commands, which are not split.
    std::string_view group;
    std::string_view command;
  };
  // Plugin operations are let through by exact name: "exit" is refused although "restart" of the
  // same group is granted, and "DIALOG" does not match "dialog". A name without an operation, such
  // as "plugin:dialog" or "plugin:", is refused as well.
  for (const auto& c : std::vector<Case>{
           // Application commands pass unchecked; an unknown one is refused later.
           {"list_matters", "", "", ""},
           {"no_such_command", "", "", ""},
           // The operations the front end uses.
           {"plugin:dialog|open", "", "dialog", "open"},
           {"plugin:dialog|save", "", "dialog", "save"},
           {"plugin:dialog|message", "", "dialog", "message"},
           {"plugin:opener|open_url", "", "opener", "open_url"},
           {"plugin:process|restart", "", "process", "restart"},
           {"plugin:event|listen", "", "event", "listen"},
           {"plugin:event|unlisten", "", "event", "unlisten"},
           {"plugin:updater|check", "", "updater", "check"},
           {"plugin:updater|download_and_install", "", "updater", "download_and_install"},
           {"plugin:resources|close", "", "resources", "close"},
           // Not granted.
           {"plugin:process|exit", "Command plugin:process|exit not allowed by ACL", "", ""},
           {"plugin:opener|open_path", "Command plugin:opener|open_path not allowed by ACL", "",
            ""},
           {"plugin:dialog|confirm", "Command plugin:dialog|confirm not allowed by ACL", "", ""},
           {"plugin:window|set_title", "Command plugin:window|set_title not allowed by ACL", "",
            ""},
           {"plugin:webview|create_webview_window",
            "Command plugin:webview|create_webview_window not allowed by ACL", "", ""},
           {"plugin:dialog", "Command plugin:dialog not allowed by ACL", "", ""},
           {"plugin:", "Command plugin: not allowed by ACL", "", ""},
           {"plugin:DIALOG|open", "Command plugin:DIALOG|open not allowed by ACL", "", ""},
       }) {
    const auto admitted = admit_request(c.name, true);
    if (c.refusal.empty()) {
      ASSERT_TRUE(admitted.has_value()) << c.name;
      // The flag must be set just for the rows that name a group, so routing can tell the two
      // kinds of request apart.
      EXPECT_EQ(admitted->plugin, !c.group.empty()) << c.name;
      EXPECT_EQ(admitted->group, c.group) << c.name;
      EXPECT_EQ(admitted->command, c.command) << c.name;
    } else {
      ASSERT_FALSE(admitted.has_value()) << c.name;
      // The refusal quotes the whole name, prefix included, as the page sent it.
      EXPECT_EQ(admitted.error(), c.refusal);
    }
  }
}

TEST(Permissions, NothingIsAdmittedFromOtherContent) {
  for (std::string_view name : {"list_matters", "no_such_command", "plugin:dialog|open",
                                "plugin:process|restart", "plugin:process|exit"}) {
    // With false even names that pass in the test above are refused, application commands among
    // them. An unknown command gets the same text as a known one, so the answer does not tell
    // which commands exist.
    const auto admitted = admit_request(name, false);
    ASSERT_FALSE(admitted.has_value()) << name;
    EXPECT_EQ(admitted.error(), "Command " + std::string(name) + " not allowed by ACL");
  }
}

TEST(Permissions, RoutingTexts) {
  EXPECT_EQ(command_not_found_text("no_such_command"), "Command no_such_command not found");
  // This text takes the group alone, while the other two take the full name of the request.
  EXPECT_EQ(plugin_not_found_text("updater"), "plugin updater not found");
  EXPECT_EQ(not_allowed_text("plugin:process|exit"),
            "Command plugin:process|exit not allowed by ACL");
}

}  // namespace
}  // namespace pelr::shell
