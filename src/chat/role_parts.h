#pragma once

// The message list of a model request made from role-tagged parts: runs of
// parts of one role become one message, in input order. Chat builds its whole
// conversation this way.
//
//   merge_role_parts({{kSystem, s}, {kUser, u1}, {kUser, u2}, {kAssistant, a}})
//     -> [system [s], user [u1, u2], assistant [a]]
//
// Parts are never reordered, dropped or duplicated, and roles never change.
// Pure; any thread.

#include <utility>
#include <vector>

#include "providers/model_request.h"

namespace pelr::chat {

using RolePart = std::pair<providers::MessageRole, providers::MessagePart>;

std::vector<providers::Message> merge_role_parts(std::vector<RolePart> parts);

// A text part holding `text`, the only kind of part chat sends.
using providers::text_part;

}  // namespace pelr::chat
