/*
 * Composes the text that asks a language model which model should do which job, and reads the
 * answer. compose_routing_request writes the instruction, the sentence for the chosen intent and
 * the candidates of the jobs in kJobs; parse_routing_reply goes through the lines that come back
 * and keeps those that fit. Both take their jobs from kJobs and their candidates from
 * candidate_models, so they must be given the same model list. Sending the request is left to the
 * caller.
 */
#include "providers/model_routing.h"

#include <array>

#include "base/unicode.h"
#include "providers/system_prompt.h"

namespace pelr::providers {

namespace {

// The names go into the request and are matched against the reply, and the order here is the order
// of the jobs in the request. The last value is the needs_images that is handed to
// candidate_models.
constexpr std::array kJobs{
    RoutedJob{"conversation",
              "Answering a lawyer's questions about documents in one matter. Interactive and "
              "streamed — the lawyer watches tokens arrive, so latency is felt directly.",
              false},
    RoutedJob{"extraction",
              "Filling a comparison grid: ONE call per document, every column answered at once, "
              "across a whole data room. The highest-volume call the product makes, and the one "
              "where latency is most visible.",
              false},
    RoutedJob{"drafting",
              "Writing sections of a legal document. The output is edited by a lawyer and may "
              "reach a counterparty, so quality dominates. Fans out per section.",
              false},
    RoutedJob{"reading",
              "Turning scanned pages into text. Sends page IMAGES, so the model must accept image "
              "input.",
              true},
};

constexpr std::string_view kRequestHeading = "MODEL_ROUTING_REQUEST\n";

// Writes one tab-separated line: a model m1 with no display name and a window of 128000 gives
// MODEL, m1, -, text, 128000. Unknown image support is written as "text", the same as a known no.
void append_candidate(std::string& out, const ModelInfo& model) {
  out.append("MODEL\t").append(model.id).push_back('\t');
  out.append(model.display_name ? std::string_view(*model.display_name) : "-").push_back('\t');
  out.append(model.supports_image_input.value_or(false) ? "images" : "text").push_back('\t');
  out.append(model.context_window ? std::to_string(*model.context_window) : "-").push_back('\n');
}

const RoutedJob* find_job(std::string_view name) {
  for (const RoutedJob& job : kJobs) {
    if (job.name == name) return &job;
  }
  return nullptr;
}

// Tests against the job's own candidates, not the whole list, so a model offered under one job is
// refused for another that did not offer it.
bool is_candidate(const RoutedJob& job, std::string_view id, std::span<const ModelInfo> models) {
  for (const ModelInfo* model : candidate_models(job.needs_images, models)) {
    if (model->id == id) return true;
  }
  return false;
}

// `text` cut at every occurrence of `separator`.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find(separator, start);
    // With no separator left, the count is npos and the rest is taken. Empty pieces are kept, so
    // field positions hold: "a", tab, tab, "b" gives three pieces with an empty one in the middle,
    // and an empty text gives one empty piece.
    pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

}  // namespace

// parse_routing_reply depends on the line format described here, with the job first, the model id
// second and the reason third; change the two together.
const std::string_view kRoutingInstruction =
    "You are configuring Pellarion, a local-first desktop application that helps lawyers read, "
    "compare and draft legal documents. It calls a language model for four separate jobs, and "
    "each job can use a different model.\n\n"
    "Choose one model for each job from the candidates listed under it. Reply with exactly one "
    "line per job, formatted as `{job}\\t{model_id}\\t{one short sentence of why}` — the job "
    "name, a tab, the model id exactly as given, a tab, then the reason. No other text.\n\n";

std::span<const RoutedJob> routed_jobs() {
  return kJobs;
}

std::string_view tier_sentence(RoutingIntent intent) {
  switch (intent) {
    case RoutingIntent::kPowerful:
      return "Prefer the strongest model for every job. Cost is not a concern; quality and "
             "reasoning depth are.";
    case RoutingIntent::kBalanced:
      return "Balance quality against cost and latency. Prefer a fast model where the work is "
             "high-volume or interactive, and a strong one where the output is filed or sent.";
    case RoutingIntent::kBudget:
      return "Prefer the cheapest model that can still do each job correctly. Never choose a "
             "model that cannot do the job at all.";
  }
  // Reached only by a value outside the enum; the request then carries an empty line in place of
  // the sentence.
  return "";
}

std::string compose_routing_request(RoutingIntent intent, std::span<const ModelInfo> models) {
  std::string out(kRequestHeading);
  out.append(kRoutingInstruction);
  out.append(tier_sentence(intent)).append("\n\n");
  for (const RoutedJob& job : kJobs) {
    out.append("JOB\t").append(job.name).push_back('\n');
    out.append(job.routing_text).push_back('\n');
    for (const ModelInfo* model : candidate_models(job.needs_images, models)) {
      append_candidate(out, *model);
    }
    out.push_back('\n');
  }
  return out;
}

// Lines that do not fit are skipped without an error, so the result follows the reply's order and
// may lack jobs or be empty; the caller must cope with a job that has no route.
std::vector<ProposedRoute> parse_routing_reply(std::string_view reply,
                                               std::span<const ModelInfo> models) {
  std::vector<ProposedRoute> routes;
  for (std::string_view line : split(reply, '\n')) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::vector<std::string_view> fields = split(line, '\t');
    // Job and model are enough; a line without a reason still counts and gets an empty one.
    if (fields.size() < 2) continue;
    const RoutedJob* job = find_job(base::trim_white_space(fields[0]));
    if (job == nullptr) continue;
    std::string_view model = base::trim_white_space(fields[1]);
    if (!is_candidate(*job, model, models)) continue;
    // The first usable line of a job wins. The check comes after the candidate test, so if
    // "drafting" first names a model it was not offered and then one it was, the second line is
    // the one kept.
    bool taken = false;
    for (const ProposedRoute& route : routes) taken = taken || route.job == job->name;
    if (taken) continue;
    std::string_view reason = fields.size() > 2 ? base::trim_white_space(fields[2]) : "";
    routes.push_back({job->name, std::string(model), std::string(reason)});
  }
  return routes;
}

}  // namespace pelr::providers

namespace pelr::json {

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const Enum<providers::RoutingIntent>& Codec<providers::RoutingIntent>::shape() {
  static const Enum<providers::RoutingIntent> e{{"powerful", providers::RoutingIntent::kPowerful},
                                                {"balanced", providers::RoutingIntent::kBalanced},
                                                {"budget", providers::RoutingIntent::kBudget}};
  return e;
}

}  // namespace pelr::json
