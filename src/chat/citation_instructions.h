#pragma once

// What the chat's system prompt asks of the model when documents are in
// scope: cite by document id and verbatim quote in a closing block, in the
// form the thread read parses and checks. The markers are the ones the
// token stream stops at and the thread read splits at.

#include <string_view>

namespace pelr::chat {

extern const std::string_view kCitationInstructions;

}  // namespace pelr::chat
