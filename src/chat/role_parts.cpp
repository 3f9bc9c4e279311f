/*
 * Groups the parts in one pass: a part joins the last message while the roles match, and otherwise
 * opens a new one.
 */
#include "chat/role_parts.h"

namespace pelr::chat {

std::vector<providers::Message> merge_role_parts(std::vector<RolePart> parts) {
  std::vector<providers::Message> messages;
  for (auto& [role, part] : parts) {
    if (messages.empty() || messages.back().role != role) {
      messages.push_back(providers::Message{role, {}});
    }
    messages.back().parts.push_back(std::move(part));
  }
  return messages;
}

}  // namespace pelr::chat
