#include "host/log_redaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelr::host {
namespace {

TEST(LogRedaction, AddressesAndPaths) {
  struct Case {
    std::string text;
    std::string redacted;
  };
  for (const Case& c : std::vector<Case>{
           // Addresses keep the scheme and host; what follows the first "/" goes.
           {"GET https://api.example.com/v1/models?key=x#frag done",
            "GET https://api.example.com/<path> done"},
           {"http://host?x=1", "http://host?x=1"},
           {"see https://host and more", "see https://host and more"},
           {"https://host/", "https://host/<path>"},
           // A user part is a secret, with a path or without one.
           {"https://user:pw@host:8080/a", "https://host:8080/<path>"},
           {"proxy http://u:p%40ss@proxy.local:3128 down", "proxy http://proxy.local:3128 down"},
           {"http://a@b@host?mail=x@y", "http://host?mail=x@y"},
           {"http://host?to=user@example.com", "http://host?to=user@example.com"},
           {"\"https://host/a/b\"", "\"https://host/<path>\""},
           {"<http://h/p>|", "<http://h/<path>>|"},
           // Upper case is no address; its path may still be a file path.
           {"HTTPS://host/p/q", "HTTP<path>/q"},
           // File paths keep their last component.
           {R"(C:\Data\Matters\brief.docx)", "<path>/brief.docx"},
           {"D:/exports/grid.xlsx", "<path>/grid.xlsx"},
           {"/var/log/app.log", "<path>/app.log"},
           {R"(C:\Program Files\Tool\run.exe)", "<path>/run.exe"},
           {R"(C:\report.pdf)", R"(C:\report.pdf)"},
           {"/tmp", "/tmp"},
           {R"(\\server\share\f.txt)", R"(\\server\share\f.txt)"},
           {"a/b/c", "a<path>/c"},
           {R"(see C:\Data\a.txt and D:\b\c.txt)", "see <path>/a.txt and <path>/c.txt"},
           {R"(C:\Data\a.txt and more\b.txt)", "<path>/b.txt"},
           {R"(C:\Data\Matters\)", "<path>/"},
           {"attached /home/u/Cases/Acme v Beta/claim.pdf as doc",
            "attached <path>/claim.pdf as doc"},
           {"/a/b\n/c/d", "<path>/b\n<path>/d"},
           // The last component stops at Unicode white space (here U+00A0).
           {"/srv/files/a.pdf\u00a0next", "<path>/a.pdf\u00a0next"},
           {"/srv/f\u00e9/r\u00e9sum\u00e9.pdf", "<path>/r\u00e9sum\u00e9.pdf"},
           {"no paths or addresses here: 3/4", "no paths or addresses here: 3/4"},
           {"", ""},
       }) {
    EXPECT_EQ(redact_log_text(c.text), c.redacted) << c.text;
  }
}

TEST(LogRedaction, InvalidUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(redact_log_text("bad \xff\xfe bytes"), "bad \uFFFD\uFFFD bytes");
  EXPECT_EQ(redact_log_text("/a/\xff"), "<path>/\uFFFD");
}

TEST(LogRedaction, LongLinesStayLinear) {
  // Many roots that never close a path, and one long path.
  std::string text;
  for (int i = 0; i < 20'000; ++i) text += "/x:";
  EXPECT_EQ(redact_log_text(text), text);
  std::string path;
  for (int i = 0; i < 20'000; ++i) path += "/dir";
  EXPECT_EQ(redact_log_text(path + "/f"), "<path>/f");
}

}  // namespace
}  // namespace pelr::host
