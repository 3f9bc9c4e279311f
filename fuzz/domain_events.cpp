// Fuzz target for the readers of the eight event enums: any input either
// fails with a message or reads as an event whose written text reads back as
// the same event and writes the same text again (the canonical form).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "domain/chat/chat_event.h"
#include "domain/chat/scope_event.h"
#include "domain/documents/document_event.h"
#include "domain/drafting/draft_event.h"
#include "domain/event_codec.h"
#include "domain/matters/matter_event.h"
#include "domain/settings/settings_event.h"
#include "domain/tabular/table_event.h"
#include "domain/workflows/workflow_event.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

template <pelr::domain::EventCodec C>
void round_trip(std::string_view text) {
  auto event = C::read(text);
  if (!event) {
    check(!event.error().message().empty());
    return;
  }
  std::string written = C::write(*event);
  auto again = C::read(written);
  check(again.has_value());
  check(*again == *event);
  check(C::write(*again) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace pelr::domain;
  round_trip<matters::MatterEventCodec>(text);
  round_trip<documents::DocumentEventCodec>(text);
  round_trip<tabular::TableEventCodec>(text);
  round_trip<drafting::DraftEventCodec>(text);
  round_trip<workflows::WorkflowEventCodec>(text);
  round_trip<chat::ChatEventCodec>(text);
  round_trip<chat::ScopeEventCodec>(text);
  round_trip<settings::SettingsEventCodec>(text);
  return 0;
}
