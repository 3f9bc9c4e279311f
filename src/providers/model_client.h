#pragma once

#include <span>
#include <string_view>

#include "base/result.h"
#include "providers/model_request.h"
#include "providers/offered_tool.h"
#include "providers/stream_event.h"

namespace pelr::providers {

// One provider API behind a provider-neutral interface. A client holds only
// what it was built with and never changes, so one client serves any number
// of calls, one after another or at the same time, from any threads. Held as
// std::shared_ptr<const ModelClient>.
class ModelClient {
 public:
  virtual ~ModelClient() = default;

  // The provider id: "anthropic", "gemini", or "openai" / "fireworks" for the
  // OpenAI-compatible client.
  virtual std::string_view name() const = 0;

  // Runs one model call on the calling thread, blocking until it ends:
  // checks the request's resources, sends the provider's request (retrying
  // only before the first event), and hands each reply event to `on_event`
  // in order, the last being Stop. Returns the reply's stop reason, or the
  // ToolError that ended the call (events already delivered stay delivered;
  // no Stop follows a failure). The reply's text reaches the caller only
  // through `on_event`.
  virtual Result<StopReason> stream(ModelRequest request, std::span<const OfferedTool> tools,
                                    const EventSink& on_event) const = 0;
};

}  // namespace pelr::providers
