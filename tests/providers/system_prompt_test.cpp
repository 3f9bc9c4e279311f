#include "providers/system_prompt.h"

#include <gtest/gtest.h>

namespace pelr::providers {
namespace {

TEST(SystemPrompt, TheBasePromptIsFixed) {
  EXPECT_EQ(kBaseSystemPrompt.size(), 907u);
  std::vector<std::size_t> lengths;
  for (std::string_view rest = kBaseSystemPrompt;;) {
    std::size_t end = rest.find("\n\n");
    lengths.push_back(rest.substr(0, end).size());
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
  EXPECT_EQ(lengths, (std::vector<std::size_t>{87, 461, 123, 126, 102}));
  EXPECT_TRUE(kBaseSystemPrompt.starts_with("You are drafting and answering for a practising"));
  EXPECT_NE(kBaseSystemPrompt.find("[LAWYER TO CONFIRM: <the specific question>]"),
            std::string_view::npos);
  EXPECT_TRUE(kBaseSystemPrompt.ends_with("Start with the substance."));
  EXPECT_EQ(build_system_prompt({}), kBaseSystemPrompt);
}

TEST(SystemPrompt, ExtraPartsJoinWholeAndBlankOnesAreLeftOut) {
  std::string base(kBaseSystemPrompt);
  std::vector<std::string_view> parts{"A", "  ", "", "B"};
  EXPECT_EQ(build_system_prompt(parts), base + "\n\nA\n\nB");
  std::vector<std::string_view> blank{"\u3000", "\t\n"};
  EXPECT_EQ(build_system_prompt(blank), base);
  std::vector<std::string_view> leading{"\nGoverning law: X. "};
  EXPECT_EQ(build_system_prompt(leading), base + "\n\n\nGoverning law: X. ");
}

TEST(CandidateModels, NoEmbeddingModelsAndImagesForReading) {
  std::vector<ModelInfo> models{
      {"text-only", {}, false, {}, {}, false},
      {"unknown-images", {}, std::nullopt, {}, {}, std::nullopt},
      {"embedder", {}, true, {}, {}, true},
      {"vision", {}, true, {}, {}, false},
  };
  auto names = [](const std::vector<const ModelInfo*>& picked) {
    std::vector<std::string> out;
    for (const ModelInfo* model : picked) out.push_back(model->id);
    return out;
  };
  EXPECT_EQ(names(candidate_models(false, models)),
            (std::vector<std::string>{"text-only", "unknown-images", "vision"}));
  EXPECT_EQ(names(candidate_models(true, models)),
            (std::vector<std::string>{"unknown-images", "vision"}));
  EXPECT_TRUE(candidate_models(true, {}).empty());
}

TEST(NextOtherJurisdiction, SkipsTheExcludedTextWhereverItStands) {
  std::vector<std::string_view> names{"England", "Singapore", "England", "Ireland", "Singapore"};
  std::span<const std::string_view> cursor = names;
  std::vector<std::string_view> seen;
  while (auto next = next_other_jurisdiction(cursor, "England")) seen.push_back(*next);
  EXPECT_EQ(seen, (std::vector<std::string_view>{"Singapore", "Ireland", "Singapore"}));
  std::vector<std::string_view> only{"England"};
  std::span<const std::string_view> single = only;
  EXPECT_EQ(next_other_jurisdiction(single, "England"), std::nullopt);
  std::vector<std::string_view> near{"England ", "Englan"};
  std::span<const std::string_view> close = near;
  EXPECT_EQ(next_other_jurisdiction(close, "England"), "England ");
}

}  // namespace
}  // namespace pelr::providers
