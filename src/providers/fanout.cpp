/*
 * Gathers a streamed reply into one string: collect_reply hands the client a sink that appends
 * text chunks to a locked buffer, then reads that buffer once the stream has ended.
 */
#include "providers/fanout.h"

namespace pelr::providers {

void ReplyText::append(std::string_view fragment) {
  std::lock_guard lock(mutex_);
  text_.append(fragment);
}

std::string ReplyText::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

// The sink shares ownership of the buffer, so the buffer lives as long as any copy of the sink.
EventSink reply_text_sink(std::shared_ptr<ReplyText> buffer) {
  return [buffer = std::move(buffer)](const StreamEvent& event) -> Result<void> {
    if (const auto* chunk = std::get_if<MessageChunk>(&event)) {
      if (const auto* text = std::get_if<TextContent>(&chunk->content)) buffer->append(text->text);
    }
    return {};
  };
}

Result<std::string> collect_reply(const ModelClient& client, ModelRequest request,
                                  std::span<const OfferedTool> tools) {
  auto buffer = std::make_shared<ReplyText>();
  auto stopped = client.stream(std::move(request), tools, reply_text_sink(buffer));
  if (!stopped) return fail(stopped.error());
  return buffer->text();
}

}  // namespace pelr::providers
