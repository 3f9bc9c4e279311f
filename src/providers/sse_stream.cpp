/*
 * Drives one provider reply from raw body bytes to events in the caller's sink. stream_sse passes
 * each chunk to feed, which cuts out complete lines, has the provider's parser turn them into
 * items and then sends the items through route. Text and usage go on at once, while tool calls
 * gather in open_calls_ and the stop reason waits in pending_stop_. finish must come once, after
 * the last chunk, to deliver what is still held.
 */
#include "providers/sse_stream.h"

#include <fmt/format.h>

#include "base/unicode.h"
#include "providers/http/http_error.h"
#include "providers/tool_error.h"
#include "providers/transport_error.h"

namespace pelr::providers {

namespace {

// "4 MiB", "15 min", "2 s": a bound as the failure texts name it.
std::string describe_bytes(std::size_t bytes) {
  // 4,194,304 gives "4 MiB"; 1,500,000 is not a whole number of MiB and gives "1500000 bytes".
  constexpr std::size_t kMiB = 1024 * 1024;
  if (bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
  return fmt::format("{} bytes", bytes);
}

// Picks the largest unit that divides the time evenly, so nothing is rounded: 900,000 ms gives "15
// min", 90,000 gives "90 s" and 1,500 gives "1500 ms".
std::string describe_time(std::chrono::milliseconds time) {
  if (time.count() % 60'000 == 0) return fmt::format("{} min", time.count() / 60'000);
  if (time.count() % 1000 == 0) return fmt::format("{} s", time.count() / 1000);
  return fmt::format("{} ms", time.count());
}

}  // namespace

// The sink is kept by reference and must outlive the stream.
SseStream::SseStream(PayloadParser parse_payload, const EventSink& on_event, std::string label,
                     std::size_t max_bytes)
    : parse_payload_(std::move(parse_payload)),
      on_event_(on_event),
      label_(std::move(label)),
      max_bytes_(max_bytes) {}

Result<void> SseStream::feed(std::string_view chunk) {
  line_buffer_.append(chunk);
  std::vector<StreamItem> items;
  std::size_t start = 0;
  for (std::size_t end = line_buffer_.find('\n'); end != std::string::npos;
       end = line_buffer_.find('\n', start)) {
    // Leaves the overlong line at the front of the buffer, where the length check after the loop
    // finds it and fails.
    if (end - start > kMaxStreamLine) break;
    // Decoding waits for the whole line; done per chunk, a character split between two chunks
    // would turn into U+FFFD.
    std::string text =
        base::to_valid_utf8_lossy(std::string_view(line_buffer_).substr(start, end - start + 1));
    start = end + 1;
    std::string_view line = base::trim_white_space(text);
    // Other fields, comments and the blank lines between events are skipped. Each data line is
    // parsed on its own and not joined with its neighbours.
    if (!line.starts_with("data:")) continue;
    auto parsed = parse_payload_(base::trim_white_space(line.substr(5)));
    read_any_ = read_any_ || !parsed.empty();
    std::move(parsed.begin(), parsed.end(), std::back_inserter(items));
  }
  // Erasing once after the loop, not per line, avoids shifting the buffer again and again. The
  // unfinished tail stays for the next chunk.
  line_buffer_.erase(0, start);
  std::size_t line_end = line_buffer_.find('\n');
  // Without a line feed the whole tail is one unfinished line, so a line that never ends is
  // stopped too and cannot grow the buffer without limit.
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
    if (auto kept = keep(text->text.size()); !kept) return kept;
    return on_event_(MessageChunk{TextContent{std::move(text->text)}});
  }
  if (auto* usage = std::get_if<Usage>(&item)) return on_event_(*usage);
  if (auto* error = std::get_if<ErrorItem>(&item)) {
    return fail(tool_error(ToolError::kOther, std::move(error->message)));
  }
  if (auto* start = std::get_if<ToolStartItem>(&item)) {
    // A second start for the same index replaces the call that was open there, together with its
    // arguments.
    open_calls_[start->index] = OpenCall{
        std::move(start->id), std::move(start->name), {}, std::move(start->provider_fields)};
    return {};
  }
  if (auto* args = std::get_if<ToolArgsItem>(&item)) {
    auto open = open_calls_.find(args->index);
    // Fragments for an index with no open call are ignored and do not count towards the bound.
    if (open == open_calls_.end()) return {};
    if (auto kept = keep(args->fragment.size()); !kept) return kept;
    open->second.arguments += args->fragment;
    return {};
  }
  if (auto* end = std::get_if<ToolEndItem>(&item)) {
    auto open = open_calls_.find(end->index);
    if (open == open_calls_.end()) return {};
    // Taken out of the map before delivery, so finish cannot deliver it again.
    OpenCall call = std::move(open->second);
    open_calls_.erase(open);
    return deliver_call(std::move(call));
  }
  // StopReason is the one alternative left, so std::get cannot throw. Holding it back lets usage
  // that arrives later still reach the sink before Stop.
  pending_stop_ = std::get<StopReason>(item);
  return {};
}

Result<void> SseStream::keep(std::size_t size) {
  // kept_bytes_ never exceeds max_bytes_, so the subtraction cannot wrap, whereas adding size
  // first could. With a bound of 10 and 8 kept, 2 more bytes pass and 3 fail, leaving the count at
  // 8.
  if (size > max_bytes_ - kept_bytes_) {
    return fail(tool_error(
        ToolError::kOther,
        fmt::format("{}: the reply passed {}, the most one answer may hold, and was cut off there",
                    label_, describe_bytes(max_bytes_))));
  }
  kept_bytes_ += size;
  return {};
}

Result<void> SseStream::deliver_call(OpenCall call) {
  return on_event_(ToolCall{std::move(call.id), std::move(call.name),
                            parse_tool_input(call.arguments), std::move(call.provider_fields)});
}

Result<StopReason> SseStream::finish() {
  line_buffer_.clear();
  if (!read_any_) {
    return fail(
        tool_error(ToolError::kOther, label_ + ": the provider's answer could not be read"));
  }
  auto open = std::move(open_calls_);
  open_calls_.clear();
  // The map is ordered by index, which sets the delivery order.
  for (auto& [index, call] : open) {
    if (auto delivered = deliver_call(std::move(call)); !delivered) return fail(delivered.error());
  }
  if (auto stopped = on_event_(Stop{pending_stop_}); !stopped) return fail(stopped.error());
  return pending_stop_;
}

Result<StopReason> stream_sse(http::HttpResponse& response, PayloadParser parse_payload,
                              const EventSink& on_event, std::string label,
                              const ReplyBounds& bounds, const http::EndTime& end) {
  SseStream stream(std::move(parse_payload), on_event, std::move(label), bounds.max_bytes);
  auto read = response.read_body([&](std::string_view chunk) { return stream.feed(chunk); }, end);
  // Tested before the general conversion because this text names the time span that was allowed.
  if (!read && read.error().is(http::HttpError::kPastEnd)) {
    return fail(tool_error(
        ToolError::kTimeout,
        fmt::format("the reply went on past {}, the longest one answer may take, and was cut off "
                    "there",
                    describe_time(end.span))));
  }
  // Returning before finish means a broken transfer delivers neither its half-built tool calls nor
  // a Stop.
  if (!read) return fail(tool_error_from_transport(read.error()));
  return stream.finish();
}

}  // namespace pelr::providers
