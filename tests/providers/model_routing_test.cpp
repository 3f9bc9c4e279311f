/*
 * Tests both ends of asking a model which model should do which job: the text of the request and
 * the reading of the reply. Both sides are given the same model list and apply the same candidate
 * rules, so a reply can only choose what the request could have offered. The request is compared
 * character by character, and the reply is read line by line, with unusable lines skipped and no
 * error raised.
 */
#include "providers/model_routing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelr::providers {
namespace {

// Attributes left out stay unset, which is not the same as false: the candidate rules treat a
// model that says nothing about pictures differently from one that refuses them.
ModelInfo model(std::string id, std::optional<bool> images = std::nullopt,
                std::optional<bool> embedding = std::nullopt,
                std::optional<std::string> display_name = std::nullopt,
                std::optional<std::uint32_t> context = std::nullopt) {
  return ModelInfo{.id = std::move(id),
                   .display_name = std::move(display_name),
                   .supports_image_input = images,
                   .context_window = context,
                   .embedding = embedding};
}

// A list that shows every candidate rule: an embedding model, a model that
// takes no pictures, one that says nothing about pictures, and attributes
// missing.
const std::vector<ModelInfo> kModels{
    model("big", true, std::nullopt, "Big One", 200000),
    model("blind", false, std::nullopt, std::nullopt, 8000),
    model("plain"),
    model("vectors", std::nullopt, true, "Embedder"),
};

TEST(ModelRouting, InstructionIsItsFixedText) {
  // The size pins the text, so any edit to the instruction that changes its length has to be made
  // here too.
  EXPECT_EQ(kRoutingInstruction.size(), 478u);
  EXPECT_NE(kRoutingInstruction.find("`{job}\\t{model_id}\\t{one short sentence of why}`"),
            std::string_view::npos);
  // The format is shown with a backslash and a t, two characters, and never with a real tab, which
  // would look like a separator.
  EXPECT_EQ(kRoutingInstruction.find('\t'), std::string_view::npos);
}

TEST(ModelRouting, RequestListsEachJobWithItsCandidates) {
  std::string expected = "MODEL_ROUTING_REQUEST\n" + std::string(kRoutingInstruction) +
                         std::string(tier_sentence(RoutingIntent::kPowerful)) + "\n\n";
  std::string_view all =
      "MODEL\tbig\tBig One\timages\t200000\n"
      "MODEL\tblind\t-\ttext\t8000\n"
      "MODEL\tplain\t-\ttext\t-\n";
  for (const RoutedJob& job : routed_jobs()) {
    expected += "JOB\t" + std::string(job.name) + "\n" + std::string(job.routing_text) + "\n";
    // For reading, "blind" is left out because it says it takes no pictures, while "plain" says
    // nothing and stays. It is still shown as "text", since only a model known to take pictures is
    // shown as "images". "vectors" is offered for no job.
    expected += job.name == "reading" ? "MODEL\tbig\tBig One\timages\t200000\n"
                                        "MODEL\tplain\t-\ttext\t-\n"
                                      : std::string(all);
    expected += "\n";
  }
  EXPECT_EQ(compose_routing_request(RoutingIntent::kPowerful, kModels), expected);

  // A provider with nothing to offer still lists every job's block.
  std::string empty = compose_routing_request(RoutingIntent::kBudget, {});
  // With no models, a job's text is followed at once by the blank line that ends its block.
  EXPECT_NE(empty.find("input.\n\n"), std::string::npos);
  EXPECT_TRUE(empty.ends_with("so the model must accept image input.\n\n"));
  EXPECT_NE(
      empty.find(std::string(tier_sentence(RoutingIntent::kBudget)) + "\n\nJOB\tconversation\n"),
      std::string::npos);
}

TEST(ModelRouting, ReplyLinesBecomeRoutes) {
  struct Case {
    std::string name;
    std::string reply;
    std::vector<ProposedRoute> routes;
  };
  // The first valid line for a job wins. In the first case "nonesuch" is no candidate, so drafting
  // stays open, "big" takes it, and the later "plain" is ignored. Where lines end in \r\n, the \r
  // has to be trimmed before the id is compared, or "big\r" would match no model.
  const std::vector<Case> cases{
      {"a non-candidate line does not block a later valid one",
       "drafting\tnonesuch\tx\ndrafting\tbig\tStrong.\ndrafting\tplain\tLater.\n",
       {{"drafting", "big", "Strong."}}},
      {"reading never takes a model without pictures; absent is fine",
       "reading\tblind\tNo.\nreading\tplain\tMaybe.\n",
       {{"reading", "plain", "Maybe."}}},
      {"an embedding model is never a route", "extraction\tvectors\tNo.\n", {}},
      {"white space around fields is dropped; case counts in job names",
       "  conversation \t big \t Fast enough. \nReading\tbig\tx\nchat\tbig\tx\n",
       {{"conversation", "big", "Fast enough."}}},
      {"a reason keeps only its part before a tab; no reason is empty",
       "extraction\tplain\tCheap\tand cheerful\r\ndrafting\tbig\r\n",
       {{"extraction", "plain", "Cheap"}, {"drafting", "big", ""}}},
      {"routes come in the order of their lines, not of the jobs",
       "reading\tbig\tr\nconversation\tplain\tc\n",
       {{"reading", "big", "r"}, {"conversation", "plain", "c"}}},
      {"analysis and review are no jobs here", "analysis\tbig\tx\nreview\tbig\tx\n", {}},
      {"the instruction's own \\t is no separator", "drafting\\tbig\\tx\n", {}},
      {"prose", "I would route everything to big.", {}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    // A reply without a usable line gives an empty list and not an error, so a caller must expect
    // jobs that have no route.
    EXPECT_EQ(parse_routing_reply(c.reply, kModels), c.routes) << c.name;
  }
}

}  // namespace
}  // namespace pelr::providers
