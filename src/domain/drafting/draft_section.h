#pragma once

// `DraftSection`: one section of a draft as added: its id (minted when the
// section is added; it names the section in every later event), its heading
// and the brief the model writes the section from. Plain value; any thread.

#include <string>

#include "base/uuid.h"

namespace pelr::domain::drafting {

struct DraftSection {
  Uuid id;
  std::string title;
  std::string brief;

  friend bool operator==(const DraftSection&, const DraftSection&) = default;
};

}  // namespace pelr::domain::drafting
