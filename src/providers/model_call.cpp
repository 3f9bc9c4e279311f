#include "providers/model_call.h"

#include "base/json/writer.h"
#include "providers/http/credential_redaction.h"
#include "providers/retry.h"
#include "providers/sse_stream.h"

namespace pelr::providers {

Result<StopReason> run_model_call(const HttpConfig& http, const http::HttpRequest& request,
                                  std::string_view label, PayloadParser parse_payload,
                                  const EventSink& on_event) {
  // A failure's text reaches the user and may be stored with the failed turn:
  // nothing the server quoted back from the request's key may stay in it.
  // The reply's end counts from the first send, so retries spend it too.
  const http::EndTime end = http::EndTime::after(http.reply_bounds.max_time);
  auto response = send_with_retry(request, http);
  if (!response) return fail(http::without_credentials(response.error(), request));
  int status = response->status();
  if (status >= 200 && status <= 299) {
    auto streamed = stream_sse(*response, std::move(parse_payload), on_event, std::string(label),
                               http.reply_bounds, end);
    if (!streamed) return fail(http::without_credentials(streamed.error(), request));
    return streamed;
  }
  return fail(http::without_credentials(read_error_body(*response, label), request));
}

http::HttpRequest json_post(std::string url,
                            std::vector<std::pair<std::string, std::string>> headers,
                            const json::Value& body) {
  headers.insert(headers.begin(), {"content-type", "application/json"});
  return http::HttpRequest{"POST", std::move(url), std::move(headers), json::write(body)};
}

}  // namespace pelr::providers
