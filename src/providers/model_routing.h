#pragma once

// The model-proposed routing's texts, its request and the reading of its
// reply: the pure half of asking a model which of a provider's models should
// do each dispatched job. Nothing here calls a model or stores a route.
//
// The request lists the four dispatched jobs in the order conversation,
// extraction, drafting, reading, each with its routing text and one line per
// candidate model (candidate_models: never an embedding model; for reading
// never a model that says it takes no images). The model is asked to answer
// one line per job, "<job>\t<model id>\t<reason>"; the reply reader keeps
// only lines that name a job exactly and one of that job's candidates, the
// first such line per job.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/enum.h"
#include "providers/model_list.h"

namespace pelr::providers {

// How the proposal weighs quality against cost; JSON "powerful",
// "balanced", "budget".
enum class RoutingIntent { kPowerful, kBalanced, kBudget };

// One dispatched job as the routing request presents it.
struct RoutedJob {
  std::string_view name;          // "conversation", "extraction", "drafting", "reading"
  std::string_view routing_text;  // what the job asks of a model
  bool needs_images;              // only the reading of scanned pages
};

// The four jobs in request order.
std::span<const RoutedJob> routed_jobs();

// The sentence of the request that carries `intent`.
std::string_view tier_sentence(RoutingIntent intent);

// The two paragraphs that tell the model what to do and how to answer, each
// followed by two line feeds: 478 bytes. Its answer format writes the two
// characters backslash and t where a tab is meant.
extern const std::string_view kRoutingInstruction;

// The whole request text for `intent` over `models`, a provider's list in its
// own order. Pure.
std::string compose_routing_request(RoutingIntent intent, std::span<const ModelInfo> models);

// One job's proposed model. `job` is the name of one of routed_jobs().
struct ProposedRoute {
  std::string_view job;
  std::string model;
  std::string reason;  // may be empty

  friend bool operator==(const ProposedRoute&, const ProposedRoute&) = default;
};

// The routes `reply` proposes, in the order their lines were accepted. A line
// (split at line feeds, one carriage return before a line end dropped) is
// split at tab characters and skipped unless its first field, trimmed, is a
// job name byte for byte and its second, trimmed, the id of one of that job's
// candidates among `models`, and no earlier line gave that job a route. The
// reason is the third field trimmed, or empty; further fields are ignored. A
// reply nothing can be read from gives no routes, which is not an error. Pure.
std::vector<ProposedRoute> parse_routing_reply(std::string_view reply,
                                               std::span<const ModelInfo> models);

}  // namespace pelr::providers

template <>
struct pelr::json::Codec<pelr::providers::RoutingIntent> {
  static const Enum<pelr::providers::RoutingIntent>& shape();
};
