#pragma once

// The text the bridge hands the page for one answer, made on the thread that
// answers, so the window's thread only turns it into a script string.
//
//   reply_text(envelope)        one envelope of ipc_message.h, as the page
//                               will parse it.
//   ok_reply_text(value_json)   the same as reply_text(ok_envelope(value_json)),
//                               without first copying a listing of megabytes
//                               into an envelope.
//   ok_reply_cutter(value_json, sizes)
//                               the cutter of a listing that crosses in parts
//                               (reply_parts.h), checked and narrowing alike;
//                               none when the value is not valid text (then
//                               ok_reply_text gives the error envelope) or no
//                               listing.
//
// The text is checked and narrowed in one scan of it: text that is not valid
// UTF-8 (as g_utf8_validate judges it) or holds a NUL byte becomes the error
// envelope "the command's result is not valid JSON"; otherwise rare wide
// characters are written as escapes (narrow_json.h). The page parses the same
// JSON value, members in the same order, either way.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shell/reply_parts.h"

namespace pelr::shell {

std::string reply_text(std::string_view envelope);
std::string ok_reply_text(std::string_view value_json);
std::optional<ListingCutter> ok_reply_cutter(std::string_view value_json, PartSizes sizes);

}  // namespace pelr::shell
