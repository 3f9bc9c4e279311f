#pragma once

// The bounded fan-out of model calls (one call per OCR page, draft section
// or table row) and the text-collecting sink that each call uses.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/log.h"
#include "base/result.h"
#include "providers/model_client.h"

namespace pelr::providers {

// Runs `operation` once per item and returns the results in item order. At
// most max(limit, 1) operations are in progress at any moment: that many
// worker threads take the items in order, so a slow item never holds back
// the admission of the next. Blocks until every item is done. An item whose
// operation throws has no result (it is logged, not reported): callers must
// pair results with items by what each result carries, never by position.
// `operation` is called from several threads at once and must allow it; an
// ordinary failure belongs in its result.
template <class Item, class Operation>
auto run_bounded(std::vector<Item> items, std::size_t limit, const Operation& operation)
    -> std::vector<std::invoke_result_t<const Operation&, Item>> {
  using Output = std::invoke_result_t<const Operation&, Item>;
  std::vector<std::optional<Output>> slots(items.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < items.size(); i = next++) {
      try {
        slots[i].emplace(operation(std::move(items[i])));
      } catch (const std::exception& error) {
        base::log_warn(base::kLogTargetInfra, "a fan-out item ended abnormally",
                       {{"position", i}, {"reason", error.what()}});
      } catch (...) {
        base::log_warn(base::kLogTargetInfra, "a fan-out item ended abnormally", {{"position", i}});
      }
    }
  };
  {
    std::vector<std::jthread> workers;
    std::size_t count = std::min(items.size(), std::max<std::size_t>(limit, 1));
    for (std::size_t w = 0; w < count; ++w) workers.emplace_back(work);
  }
  std::vector<Output> results;
  results.reserve(items.size());
  for (auto& slot : slots) {
    if (slot) results.push_back(std::move(*slot));
  }
  return results;
}

// The text of one reply as it streams in, shared between the sink that
// appends to it and the caller that reads it at the end. Thread-safe.
class ReplyText {
 public:
  void append(std::string_view fragment);
  std::string text() const;

 private:
  mutable std::mutex mutex_;  // guards text_
  std::string text_;
};

// A sink that appends every text chunk to `buffer` and ignores every other
// event; it never fails, so it never ends a stream.
EventSink reply_text_sink(std::shared_ptr<ReplyText> buffer);

// One model call whose whole reply text is needed: streams `request` through
// `client` into a fresh buffer and returns all the text, whatever the stop
// reason (a reply cut at the output limit still gives its text). A failed
// call gives the client's ToolError unchanged and drops the partial text.
// Blocks the calling thread; many may run at once.
Result<std::string> collect_reply(const ModelClient& client, ModelRequest request,
                                  std::span<const OfferedTool> tools);

}  // namespace pelr::providers
