/*
 * Compares the reply text sent to the page with a plain reference version of the same steps.
 * reply_as_window_thread_made_it checks the encoding, then escapes wide characters where that
 * pays. ok_reply_text, which starts from the bare value, and reply_text, which starts from a
 * finished envelope, must both give exactly that text. The cases mix valid text, many kinds of
 * broken UTF-8 and a listing of about 20 MB.
 */
#include "shell/reply_text.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/json/reader.h"
#include "shell/ipc_message.h"
#include "shell/narrow_json.h"

namespace pelr::shell {
namespace {

// The window's thread did this to each envelope before the checks moved to
// the answering thread; the text the page gets must not change.
std::string reply_as_window_thread_made_it(const std::string& envelope) {
  // Explicit lengths are needed here: a NUL-terminated reading would stop at the first NUL and
  // accept whatever came after it.
  const bool valid =
      g_utf8_validate(envelope.data(), static_cast<gssize>(envelope.size()), nullptr) &&
      envelope.find('\0') == std::string::npos;
  if (!valid) return error_envelope("the command's result is not valid JSON");
  const auto wide = static_cast<std::size_t>(std::ranges::count_if(envelope, leads_wide));
  // Wide characters are escaped only when they are rare enough for the longer spelling to be worth
  // it; otherwise the envelope goes out unchanged.
  if (!narrowing_pays(wide, envelope.size())) return envelope;
  std::string out;
  append_narrowed(out, envelope);
  return out;
}

std::string reply_listing_of(std::size_t bytes, std::string_view entry) {
  std::string json = "[";
  while (json.size() < bytes) (json += entry) += ',';
  // Each entry is followed by a comma, and the last comma becomes the closing bracket. The size
  // must be above 1 so that at least one entry is added, and the text may run past it by up to one
  // entry.
  json.back() = ']';
  return json;
}

TEST(ReplyText, GivesTheTextAndRefusalsTheWindowThreadGave) {
  using namespace std::string_literals;
  const std::string padding(200, 'a');
  const std::string entry =
      R"({"title":"Lease","text":"The Lessee shall keep the premises in good repair and )"
      R"(shall not assign the lease without the Lessor’s consent in writing, given or )"
      R"(refused within ten days."})";
  const std::string big = reply_listing_of(20 * 1024 * 1024, entry);
  struct Case {
    std::string name;
    std::string value;
    // Speaks of the encoding only: the empty value counts as valid although it is not JSON.
    bool valid;
  };
  const std::vector<Case> cases{
      {"ascii", R"({"a":[1,2,"three"]})", true},
      {"empty", "", true},
      {"frequent latin-1", R"(["café, naïve"])", true},
      {"rare latin-1", "[\"" + padding + " café\"]", true},
      {"rare wide", "[\"" + padding + " — ’s 😀\"]", true},
      {"mostly wide", R"(["अनुबंध की शर्तें"])", true},
      {"largest characters", "[\"" + padding + "߿￿\U0010FFFF\"]", true},
      {"nul", "[\"a\0b\"]"s, false},
      {"nul after a word of ascii", "[\"abcdefghijk\0\"]"s, false},
      {"lone continuation byte", "[\"\x80\"]", false},
      {"overlong two bytes", "[\"\xC0\x80\"]", false},
      {"overlong three bytes", "[\"\xE0\x80\x80\"]", false},
      {"overlong four bytes", "[\"\xF0\x80\x80\x80\"]", false},
      {"surrogate", "[\"\xED\xA0\x80\"]", false},
      {"past U+10FFFF", "[\"\xF4\x90\x80\x80\"]", false},
      {"lead byte F5", "[\"\xF5\x80\x80\x80\"]", false},
      {"sequence cut by a quote", "[\"\xE2\x80\"]", false},
      {"sequence cut at the end", "[\"abcdefgh\xE2\x80", false},
      {"bad third byte", "[\"\xE2\x80\x41\"]", false},
      {"20 MB listing", big, true},
      {"20 MB listing, nul at the end", big + "\0"s, false},
      {"20 MB listing, bad byte inside",
       big.substr(0, big.size() / 2) + "\xFF" + big.substr(big.size() / 2), false},
  };
  // The faults sit at different places: near the start, after a run of plain ASCII, halfway
  // through the large listing and at its very end. A faster check that skips over ASCII in blocks
  // must still find each of them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = ok_reply_text(c.value);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of 20 MB.
    EXPECT_TRUE(text == reply_as_window_thread_made_it(ok_envelope(c.value)));
    EXPECT_TRUE(text == reply_text(ok_envelope(c.value)));
    if (!c.valid) {
      EXPECT_EQ(text, R"({"ok":false,"error":"the command's result is not valid JSON"})");
    } else if (!c.value.empty()) {
      // The empty value is left out because its envelope has nothing after "value": and does not
      // parse. For the rest, escaping may change the spelling but not the parsed value.
      auto parsed = json::parse(text);
      auto value = json::parse(c.value);
      ASSERT_TRUE(parsed && value);
      EXPECT_TRUE(parsed->get("value") == *value);
    }
  }
  // The large listing's one curly quote in each entry is rare: it crosses
  // narrowed, all ASCII.
  EXPECT_TRUE(std::ranges::none_of(ok_reply_text(big),
                                   [](char b) { return static_cast<unsigned char>(b) >= 0x80; }));
}

TEST(ReplyText, PassesEveryOtherEnvelopeThrough) {
  for (const std::string& envelope : {error_envelope("Command no_such_command not found"),
                                      error_envelope("Datei — fehlt"), bytes_envelope("3f2a")}) {
    // The second envelope holds a dash outside ASCII and must still come back byte for byte.
    EXPECT_EQ(reply_text(envelope), envelope);
  }
}

}  // namespace
}  // namespace pelr::shell
