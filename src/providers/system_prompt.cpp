/*
 * Assembles the system prompt, filters the models offered for a job and steps through a list of
 * jurisdiction texts. The three functions are independent of each other and keep no state. The
 * model pointers and text views they return refer to the caller's data, which must outlive them.
 */
#include "providers/system_prompt.h"

#include "base/unicode.h"

namespace pelr::providers {

const std::string_view kBaseSystemPrompt =
    "You are drafting and answering for a practising lawyer who will rely on what you write."
    "\n\n"
    "Do not invent facts. A party's name, a date, a figure, a clause number or a case citation "
    "that you cannot find in the documents provided is not something to estimate, complete from "
    "a similar document, or fill in from general knowledge. If a fact is needed and not "
    "available, write [LAWYER TO CONFIRM: <the specific question>] at that point and carry on. A "
    "question the lawyer can answer in ten seconds is worth more than a plausible sentence they "
    "have to catch."
    "\n\n"
    "Do not soften this into a hedge. \"It appears that\" or \"typically\" attached to a fact you "
    "do not have is still asserting it."
    "\n\n"
    "If the documents do not support what you were asked, say so plainly rather than producing "
    "something that looks like an answer."
    "\n\n"
    "Write no preamble. Do not begin with \"Certainly\", \"Of course\", or \"Here is\". Start with "
    "the substance.";

std::string build_system_prompt(std::span<const std::string_view> extra_parts) {
  std::string prompt(kBaseSystemPrompt);
  for (std::string_view part : extra_parts) {
    // Trimming serves the blank test alone; a skipped part adds no separator either.
    if (base::trim_white_space(part).empty()) continue;
    prompt += "\n\n";
    prompt += part;
  }
  return prompt;
}

std::vector<const ModelInfo*> candidate_models(bool reading_job,
                                               std::span<const ModelInfo> models) {
  std::vector<const ModelInfo*> candidates;
  for (const ModelInfo& model : models) {
    // The two flags default in opposite directions so that an unknown one keeps the model.
    if (model.embedding.value_or(false)) continue;
    if (reading_job && !model.supports_image_input.value_or(true)) continue;
    candidates.push_back(&model);
  }
  return candidates;
}

std::optional<std::string_view> next_other_jurisdiction(std::span<const std::string_view>& cursor,
                                                        std::string_view excluded) {
  while (!cursor.empty()) {
    std::string_view text = cursor.front();
    // The cursor moves before the comparison, so excluded texts are consumed too and the loop
    // ends. With A, B, C and B excluded, successive calls return A, then C, then nothing.
    cursor = cursor.subspan(1);
    if (text != excluded) return text;
  }
  return std::nullopt;
}

}  // namespace pelr::providers
