#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "providers/model_list.h"

namespace pelr::providers {

// The program's standing instructions to every model that writes for the
// lawyer: five paragraphs, 907 bytes of ASCII, no final newline.
extern const std::string_view kBaseSystemPrompt;

// The base prompt followed by each extra part that is not blank (nothing
// left after trimming White_Space), joined with "\n\n"; each part is taken
// whole, its own leading and trailing white space included. Pure.
std::string build_system_prompt(std::span<const std::string_view> extra_parts);

// The models the model-proposed routing may offer for a job, in input order:
// never an embedding model, and for the job of reading scanned pages
// (`reading_job`) never a model that says it takes no images. An absent flag
// excludes nothing. Pure.
std::vector<const ModelInfo*> candidate_models(bool reading_job, std::span<const ModelInfo> models);

// Advances `cursor` past the next text that is not byte-for-byte `excluded`
// and returns it, or nothing when the texts run out. The governing-law
// sentence lists a matter's other jurisdictions with it. Pure.
std::optional<std::string_view> next_other_jurisdiction(std::span<const std::string_view>& cursor,
                                                        std::string_view excluded);

}  // namespace pelr::providers
