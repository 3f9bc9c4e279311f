/*
 * Turns a provider's decoded model list into ProviderModel records, and these into the smaller
 * ModelInfo and its JSON. The parse functions hand read_list the key of the list and a reader,
 * which returns nothing for an entry to drop. No state is shared, and the records own copies of
 * their text, so the JSON may go away afterwards.
 */
#include "providers/model_list.h"

#include <algorithm>
#include <array>

namespace pelr::providers {
namespace {

std::optional<std::uint32_t> u32_of(const json::Value& value) {
  auto number = value.as_u64();
  if (!number) return std::nullopt;
  return static_cast<std::uint32_t>(*number);  // the low 32 bits
}

std::optional<std::string> string_of(const json::Value& value) {
  if (const std::string* text = value.as_string()) return *text;
  return std::nullopt;
}

// A missing or wrongly typed list ends as an empty vector, so a caller cannot tell it from a list
// whose entries were all dropped. Kept entries stay in the provider's order.
template <class Reader>
std::vector<ProviderModel> read_list(const json::Value& answer, std::string_view key,
                                     Reader reader) {
  std::vector<ProviderModel> models;
  const json::Array* entries = answer.get(key).as_array();
  if (entries == nullptr) return models;
  for (const json::Value& entry : *entries) {
    if (auto model = reader(entry)) models.push_back(std::move(*model));
  }
  return models;
}

std::optional<ProviderModel> read_gemini_model(const json::Value& entry) {
  const json::Array* methods = entry.get("supportedGenerationMethods").as_array();
  if (methods == nullptr) return std::nullopt;
  bool generates = std::any_of(methods->begin(), methods->end(), [](const json::Value& method) {
    const std::string* text = method.as_string();
    return text && (*text == "generateContent" || *text == "streamGenerateContent");
  });
  const std::string* name = entry.get("name").as_string();
  if (!generates || name == nullptr) return std::nullopt;
  std::string_view id = *name;
  // The 7 is the length of "models/" and must change with it: "models/abc" becomes "abc", while a
  // plain "abc" stays whole.
  if (id.starts_with("models/")) id.remove_prefix(7);
  ProviderModel model = new_model_info(id);
  model.display_name = string_of(entry.get("displayName"));
  model.context_window = u32_of(entry.get("inputTokenLimit"));
  model.max_output_tokens = u32_of(entry.get("outputTokenLimit"));
  model.thinking = entry.get("thinking").as_bool();
  // Set rather than left absent: an entry that got this far generates content, and model_info_json
  // then writes the false out.
  model.embedding = false;
  return model;
}

// The excluded words are looked for anywhere in the id and before the prefixes, so
// "gpt-4o-realtime" is dropped in spite of its "gpt-", while "gpt-4o" is kept. Both tests are
// case-sensitive.
std::optional<ProviderModel> read_openai_model(const json::Value& entry) {
  static constexpr std::array<std::string_view, 9> kExcluded = {
      "embedding", "tts",   "whisper",    "audio",   "transcribe",
      "dall-e",    "image", "moderation", "realtime"};
  static constexpr std::array<std::string_view, 5> kPrefixes = {"gpt-", "chatgpt", "o1", "o3",
                                                                "o4"};
  const std::string* id = entry.get("id").as_string();
  if (id == nullptr) return std::nullopt;
  for (std::string_view word : kExcluded) {
    if (id->find(word) != std::string::npos) return std::nullopt;
  }
  if (std::none_of(kPrefixes.begin(), kPrefixes.end(),
                   [&](std::string_view prefix) { return id->starts_with(prefix); })) {
    return std::nullopt;
  }
  ProviderModel model = new_model_info(*id);
  model.embedding = false;
  return model;
}

std::optional<ProviderModel> read_anthropic_model(const json::Value& entry) {
  const std::string* id = entry.get("id").as_string();
  if (id == nullptr) return std::nullopt;
  ProviderModel model = new_model_info(*id);
  model.display_name = string_of(entry.get("display_name"));
  model.embedding = false;
  return model;
}

std::optional<ProviderModel> read_fireworks_model(const json::Value& entry) {
  const std::string* id = entry.get("id").as_string();
  if (id == nullptr) return std::nullopt;
  ProviderModel model = new_model_info(*id);
  model.context_window = u32_of(entry.get("context_length"));
  model.supports_tools = entry.get("supports_tools").as_bool();
  model.supports_image_input = entry.get("supports_image_input").as_bool();
  // Embedding models stay in this list, marked as such; a missing or non-string kind counts as
  // false, not as unknown.
  const std::string* kind = entry.get("kind").as_string();
  model.embedding = kind != nullptr && *kind == "EMBEDDING_MODEL";
  return model;
}

}  // namespace

ProviderModel new_model_info(std::string_view id) {
  return ProviderModel{.id = std::string(id)};
}

std::vector<ProviderModel> parse_gemini_models(const json::Value& answer) {
  return read_list(answer, "models", read_gemini_model);
}

std::vector<ProviderModel> parse_openai_models(const json::Value& answer) {
  return read_list(answer, "data", read_openai_model);
}

std::vector<ProviderModel> parse_anthropic_models(const json::Value& answer) {
  return read_list(answer, "data", read_anthropic_model);
}

std::vector<ProviderModel> parse_fireworks_models(const json::Value& answer) {
  return read_list(answer, "data", read_fireworks_model);
}

// The base is joined as it stands, so one that ends in a slash would give two in a row.
std::string models_url(std::string_view base) {
  return std::string(base) + "/models";
}

// The values are matched by position. ModelInfo has image input before tools, the reverse of
// ProviderModel, and both are optional bools, so a swap would still compile. The output token
// limit and the thinking flag are dropped here.
ModelInfo model_info_from(const ProviderModel& model) {
  return ModelInfo{model.id,
                   model.display_name,
                   model.supports_image_input,
                   model.supports_tools,
                   model.context_window,
                   model.embedding};
}

json::Value model_info_json(const ModelInfo& info) {
  json::Object object{{"id", info.id}};
  // These tests ask whether a value is present, not whether it is true: a supports_tools of false
  // is written as false, and only an absent one is left out.
  if (info.display_name) object.push_back({"displayName", *info.display_name});
  if (info.supports_image_input)
    object.push_back({"supportsImageInput", *info.supports_image_input});
  if (info.supports_tools) object.push_back({"supportsTools", *info.supports_tools});
  if (info.context_window) object.push_back({"contextWindow", *info.context_window});
  if (info.embedding) object.push_back({"embedding", *info.embedding});
  return object;
}

}  // namespace pelr::providers
