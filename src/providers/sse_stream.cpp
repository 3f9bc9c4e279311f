#include "providers/sse_stream.h"

#include <fmt/format.h>

#include "base/unicode.h"
#include "providers/tool_error.h"
#include "providers/transport_error.h"

namespace pelr::providers {

SseStream::SseStream(PayloadParser parse_payload, const EventSink& on_event, std::string label)
    : parse_payload_(std::move(parse_payload)), on_event_(on_event), label_(std::move(label)) {}

Result<void> SseStream::feed(std::string_view chunk) {
  line_buffer_.append(chunk);
  std::vector<StreamItem> items;
  std::size_t start = 0;
  for (std::size_t end = line_buffer_.find('\n'); end != std::string::npos;
       end = line_buffer_.find('\n', start)) {
    if (end - start > kMaxStreamLine) break;
    std::string text =
        base::to_valid_utf8_lossy(std::string_view(line_buffer_).substr(start, end - start + 1));
    start = end + 1;
    std::string_view line = base::trim_white_space(text);
    if (!line.starts_with("data:")) continue;
    auto parsed = parse_payload_(base::trim_white_space(line.substr(5)));
    std::move(parsed.begin(), parsed.end(), std::back_inserter(items));
  }
  line_buffer_.erase(0, start);
  std::size_t line_end = line_buffer_.find('\n');
  std::size_t line_length = line_end == std::string::npos ? line_buffer_.size() : line_end;
  if (line_length > kMaxStreamLine) {
    return fail(tool_error(ToolError::kOther,
                           fmt::format("{}: the reply stream sent a line longer than {} bytes",
                                       label_, kMaxStreamLine)));
  }
  for (auto& item : items) {
    if (auto routed = route(std::move(item)); !routed) return routed;
  }
  return {};
}

Result<void> SseStream::route(StreamItem item) {
  if (auto* text = std::get_if<TextItem>(&item)) {
    if (text->text.empty()) return {};
    return on_event_(MessageChunk{TextContent{std::move(text->text)}});
  }
  if (auto* usage = std::get_if<Usage>(&item)) return on_event_(*usage);
  if (auto* error = std::get_if<ErrorItem>(&item)) {
    return fail(tool_error(ToolError::kOther, std::move(error->message)));
  }
  if (auto* start = std::get_if<ToolStartItem>(&item)) {
    open_calls_[start->index] = OpenCall{
        std::move(start->id), std::move(start->name), {}, std::move(start->provider_fields)};
    return {};
  }
  if (auto* args = std::get_if<ToolArgsItem>(&item)) {
    auto open = open_calls_.find(args->index);
    if (open != open_calls_.end()) open->second.arguments += args->fragment;
    return {};
  }
  if (auto* end = std::get_if<ToolEndItem>(&item)) {
    auto open = open_calls_.find(end->index);
    if (open == open_calls_.end()) return {};
    OpenCall call = std::move(open->second);
    open_calls_.erase(open);
    return deliver_call(std::move(call));
  }
  pending_stop_ = std::get<StopReason>(item);
  return {};
}

Result<void> SseStream::deliver_call(OpenCall call) {
  return on_event_(ToolCall{std::move(call.id), std::move(call.name),
                            parse_tool_input(call.arguments), std::move(call.provider_fields)});
}

Result<StopReason> SseStream::finish() {
  line_buffer_.clear();
  auto open = std::move(open_calls_);
  open_calls_.clear();
  for (auto& [index, call] : open) {
    if (auto delivered = deliver_call(std::move(call)); !delivered) return fail(delivered.error());
  }
  if (auto stopped = on_event_(Stop{pending_stop_}); !stopped) return fail(stopped.error());
  return pending_stop_;
}

Result<StopReason> stream_sse(http::HttpResponse& response, PayloadParser parse_payload,
                              const EventSink& on_event, std::string label) {
  SseStream stream(std::move(parse_payload), on_event, std::move(label));
  auto read = response.read_body([&](std::string_view chunk) { return stream.feed(chunk); });
  if (!read) return fail(tool_error_from_transport(read.error()));
  return stream.finish();
}

}  // namespace pelr::providers
