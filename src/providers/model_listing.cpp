/*
 * Asks a provider for its model list over HTTP and uses the answer in two ways. fetch_model_list,
 * and list_models on top of it, need models to offer and fall back to the default one when the
 * request fails; verify_provider_key needs a verdict on the key and so looks at the failure
 * itself. Both ways build the request with listing_request and read a success with read_models.
 * Errors that may quote the server's reply pass through http::without_credentials before they are
 * returned.
 */
#include <fmt/format.h>

#include "base/json/reader.h"
#include "providers/http/credential_redaction.h"
#include "providers/http/http_error.h"
#include "providers/model_list.h"
#include "providers/provider_client.h"
#include "providers/provider_id.h"
#include "providers/retry.h"
#include "providers/tool_error.h"

namespace pelr::providers {
namespace {

// The one listing request of `provider`; refused when its base address
// carries credentials (check_base_url).
Result<http::HttpRequest> listing_request(const ProviderInfo& provider, std::string_view key) {
  std::vector<std::pair<std::string, std::string>> headers;
  switch (provider.id) {
    case ProviderId::kAnthropic:
      headers = {{"x-api-key", std::string(key)}, {"anthropic-version", "2023-06-01"}};
      break;
    case ProviderId::kGemini:
      headers = {{"x-goog-api-key", std::string(key)}};
      break;
    case ProviderId::kOpenAi:
    case ProviderId::kFireworks:
      headers = {{"authorization", "Bearer " + std::string(key)}};
      break;
  }
  std::string base = resolve_base_url(provider.name, std::nullopt, provider.default_base_url);
  // Checked before the request is built, so nothing is sent to a refused address: both callers
  // return on this error before they reach the client.
  if (auto checked = check_base_url(provider.name, base); !checked) return fail(checked.error());
  return http::HttpRequest{"GET", models_url(base), std::move(headers), {}};
}

std::vector<ProviderModel> parse_models(ProviderId provider, const json::Value& answer) {
  switch (provider) {
    case ProviderId::kAnthropic:
      return parse_anthropic_models(answer);
    case ProviderId::kGemini:
      return parse_gemini_models(answer);
    case ProviderId::kOpenAi:
      return parse_openai_models(answer);
    case ProviderId::kFireworks:
      break;
  }
  // Fireworks leaves the switch and lands here, so the function returns a value on every path.
  return parse_fireworks_models(answer);
}

bool is_success(int status) {
  return status >= 200 && status <= 299;
}

// Reads a success answer into models; the default model when none is kept.
Result<std::vector<ProviderModel>> read_models(const ProviderInfo& provider,
                                               http::HttpResponse& response) {
  // One byte past the limit is asked for so that a body of exactly 16777216 bytes, which is
  // accepted, can be told from a longer one, which reads as 16777217 and is refused rather than
  // parsed cut off.
  auto body = response.read_prefix(kMaxModelListBody + 1);
  if (!body) return fail(tool_error(ToolError::kOther, body.error().message()));
  if (body->size() > kMaxModelListBody) {
    return fail(tool_error(ToolError::kOther, fmt::format("the model list is larger than {} bytes",
                                                          kMaxModelListBody)));
  }
  auto answer = json::parse(*body);
  if (!answer) return fail(tool_error(ToolError::kOther, answer.error().message()));
  auto models = parse_models(provider.id, *answer);
  if (models.empty()) models.push_back(new_model_info(provider.default_model));
  return models;
}

// Gemini refuses an unknown key with 400 and this reason in error.details.
bool names_invalid_key(std::string_view body) {
  // An error body need not be JSON; one that cannot be parsed is no proof against the key.
  auto parsed = json::parse(body);
  if (!parsed) return false;
  const json::Array* details = parsed->get("error").get("details").as_array();
  if (details == nullptr) return false;
  for (const json::Value& detail : *details) {
    const std::string* reason = detail.get("reason").as_string();
    if (reason && *reason == "API_KEY_INVALID") return true;
  }
  return false;
}

}  // namespace

Result<std::vector<ProviderModel>> fetch_model_list(std::string_view provider, std::string_view key,
                                                    const HttpConfig& http) {
  const ProviderInfo* info = find_provider(provider);
  if (info == nullptr) return fail(unknown_provider(provider));
  const Result<http::HttpRequest> listing = listing_request(*info, key);
  if (!listing) return fail(listing.error());
  // A reference into listing, which must outlive it. The request is needed again after sending, to
  // take its key out of error texts.
  const http::HttpRequest& request = *listing;
  auto response = http.client->send(request);
  // A refused key ends here as well, as a list of one model and no error, so this function cannot
  // serve as a key check.
  if (!response || !is_success(response->status())) {
    return std::vector<ProviderModel>{new_model_info(info->default_model)};
  }
  auto models = read_models(*info, *response);
  if (!models) return fail(http::without_credentials(models.error(), request));
  return models;
}

Result<std::vector<ModelInfo>> list_models(KeyStore& key_store, std::string_view provider,
                                           const HttpConfig& http) {
  auto key = resolve_provider_key(key_store, provider);
  // A missing key or an unknown provider keeps its own error; only a failure of the listing below
  // becomes unreachable.
  if (!key) return fail(key.error());
  auto models = fetch_model_list(provider, *key, http);
  if (!models) return fail(unreachable(provider, models.error().message()));
  std::vector<ModelInfo> infos;
  infos.reserve(models->size());
  for (const ProviderModel& model : *models) infos.push_back(model_info_from(model));
  return infos;
}

Result<void> verify_provider_key(std::string_view provider, std::string_view key,
                                 const HttpConfig& http) {
  const ProviderInfo* info = find_provider(provider);
  if (info == nullptr) return fail(unknown_provider(provider));
  const Result<http::HttpRequest> listing = listing_request(*info, key);
  if (!listing) return fail(verification_failed(listing.error().message()));
  // Every text below may quote the server, and a server may quote the key.
  const http::HttpRequest& request = *listing;
  auto failed = [&](const Error& error) {
    return fail(verification_failed(http::without_credentials(error, request).message()));
  };
  auto response = http.client->send(request);
  if (!response) {
    // A key that cannot even be sent can never work; an unreachable provider
    // says nothing about the key.
    if (response.error().is(http::HttpError::kInvalidRequest)) {
      return failed(response.error());
    }
    return {};
  }
  int status = response->status();
  if (!is_success(status)) {
    // Read once and kept, since the text serves twice: to look for Gemini's reason and to build
    // the refusal.
    std::string text = read_error_text(*response);
    bool refused = status == 401 || status == 403 ||
                   (info->id == ProviderId::kGemini && status == 400 && names_invalid_key(text));
    if (refused) return failed(error_from_body(text, status, info->name));
    // A 500, a 429 or a Gemini 400 without that reason says nothing certain about the key, so it
    // is not refused.
    return {};
  }
  // The models are thrown away; what counts is that they could be read. An empty list passes too,
  // as read_models puts the default model in it.
  auto models = read_models(*info, *response);
  if (!models) return failed(models.error());
  return {};
}

}  // namespace pelr::providers
