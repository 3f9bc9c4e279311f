// A large answer's way to the page on the native side, over a data room's
// listings of 7.7 MB (list_matters at 20,000 matters) and 18.9 MB
// (list_documents at 20,000 documents): English text with one dash or curly
// quote in every 900 bytes or so, and now and then a Latin-1 letter.
//
// No goal of its own: it is part of what the page waits for on a data room's
// Documents tab. Baselines, in the same run:
//   BM_ReplyText vs BM_ReplyTextBaselineWindowThread: the answering thread's
//     one scan and one copy (reply_text.h) against the envelope copy,
//     g_utf8_validate, NUL search and narrowing the window's thread did.
//   BM_NarrowJson vs BM_NarrowJsonBaselineByteByByte: narrowing, copying the
//     narrow runs whole against a byte at a time, as it first did.
//   BM_ScriptString: the window's thread's one remaining step, the text
//     becoming a script string: /0 the reply as it now crosses (all ASCII),
//     /1 the baseline, the envelope with its other characters left in (as the
//     Latin-1 letters were left before, which alone cost the engine's decode).

#include <benchmark/benchmark.h>
#include <glib.h>
#include <jsc/jsc.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/unicode.h"
#include "shell/ipc_message.h"
#include "shell/narrow_json.h"
#include "shell/reply_text.h"

namespace {

std::string data_room_listing(std::size_t bytes) {
  std::string json = "[";
  const std::string paragraph =
      R"({"page":1,"index":3,"heading":"1.1","text":"The Lessee shall keep the premises )"
      R"(in good repair and shall not assign the lease without the Lessor’s consent; )"
      R"(rent falls due on the first day of each month — without deduction."})";
  const std::string named = R"({"page":2,"index":1,"heading":"","text":"Signed: Zoë Müller"})";
  for (int i = 0; json.size() < bytes; ++i) json += (i % 10 == 9 ? named : paragraph) + ",";
  json.back() = ']';
  return json;
}

std::size_t listing_bytes(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0)) * 100'000;
}

std::string narrowed(std::string_view json) {
  std::string out;
  out.reserve(json.size() + json.size() / 8);
  pelr::shell::append_narrowed(out, json);
  return out;
}

std::string reply_on_window_thread(std::string_view value) {
  const std::string envelope = pelr::shell::ok_envelope(value);
  const bool valid =
      g_utf8_validate(envelope.data(), static_cast<gssize>(envelope.size()), nullptr) &&
      envelope.find('\0') == std::string::npos;
  if (!valid) return pelr::shell::error_envelope("the command's result is not valid JSON");
  const auto wide =
      static_cast<std::size_t>(std::ranges::count_if(envelope, pelr::shell::leads_wide));
  return pelr::shell::narrowing_pays(wide, envelope.size()) ? narrowed(envelope) : envelope;
}

void BM_ReplyText(benchmark::State& state) {
  const std::string json = data_room_listing(listing_bytes(state));
  for (auto _ : state) benchmark::DoNotOptimize(pelr::shell::ok_reply_text(json));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
  state.counters["listing_MB"] = static_cast<double>(json.size()) / 1e6;
  state.counters["reply_MB"] = static_cast<double>(pelr::shell::ok_reply_text(json).size()) / 1e6;
}
BENCHMARK(BM_ReplyText)->Arg(77)->Arg(189)->Unit(benchmark::kMillisecond);

void BM_ReplyTextBaselineWindowThread(benchmark::State& state) {
  const std::string json = data_room_listing(listing_bytes(state));
  if (reply_on_window_thread(json) != pelr::shell::ok_reply_text(json)) {
    state.SkipWithError("the baseline does not give the same text");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(reply_on_window_thread(json));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_ReplyTextBaselineWindowThread)->Arg(77)->Arg(189)->Unit(benchmark::kMillisecond);

// 0: the reply as it crosses (narrowed); 1: the same with wide characters.
void BM_ScriptString(benchmark::State& state) {
  const std::string json = data_room_listing(listing_bytes(state));
  const std::string text =
      state.range(1) == 0 ? pelr::shell::ok_reply_text(json) : pelr::shell::ok_envelope(json);
  JSCContext* context = jsc_context_new();
  for (auto _ : state) {
    GBytes* bytes = g_bytes_new_static(text.data(), text.size());
    JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    benchmark::DoNotOptimize(value);
    g_object_unref(value);
  }
  g_object_unref(context);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScriptString)
    ->Args({77, 0})
    ->Args({77, 1})
    ->Args({189, 0})
    ->Args({189, 1})
    ->Unit(benchmark::kMillisecond);

void BM_NarrowJson(benchmark::State& state) {
  const std::string json = data_room_listing(listing_bytes(state));
  for (auto _ : state) benchmark::DoNotOptimize(narrowed(json));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_NarrowJson)->Arg(189)->Unit(benchmark::kMillisecond);

std::string narrow_byte_by_byte(std::string_view json) {
  std::string out;
  out.reserve(json.size() + json.size() / 50);
  for (std::size_t i = 0; i < json.size();) {
    if (static_cast<unsigned char>(json[i]) < 0xC0) {
      out += json[i++];
      continue;
    }
    const pelr::base::DecodedChar decoded = pelr::base::decode_utf8_at(json, i);
    i += decoded.size;
    out += "\\u";
    constexpr char kHex[] = "0123456789abcdef";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(decoded.value >> shift) & 0xF];
  }
  return out;
}

void BM_NarrowJsonBaselineByteByByte(benchmark::State& state) {
  const std::string json = data_room_listing(listing_bytes(state));
  if (narrow_byte_by_byte(json) != narrowed(json)) {
    state.SkipWithError("the baseline does not give the same text");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(narrow_byte_by_byte(json));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_NarrowJsonBaselineByteByByte)->Arg(189)->Unit(benchmark::kMillisecond);

}  // namespace
