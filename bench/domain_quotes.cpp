// Verifying the citations of one long answer: 50 quotes against the paragraphs of
// a 300-page document, the work the chat thread reader does for an assistant turn.
// The one-by-one check normalises the whole document afresh for every quote, as it
// keeps nothing between calls; the batch check normalises it once and finds every
// quote in one pass. Both run here so their ratio is read from one run.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "domain/citations/quote_verification.h"
#include "domain/citations/text_normalization.h"

namespace {

using pelr::domain::citations::CitationRef;
using pelr::domain::citations::VerificationStatus;
namespace documents = pelr::domain::documents;

constexpr std::uint32_t kPages = 300;
constexpr std::uint32_t kParagraphsPerPage = 9;
constexpr std::size_t kQuotes = 50;

// A fixed linear congruential generator, so every run measures the same text.
struct Random {
  std::uint64_t state = 0x9e3779b97f4a7c15u;
  std::uint32_t next(std::uint32_t bound) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>((state >> 33) % bound);
  }
};

// Mostly ASCII legal prose with the non-ASCII a real contract carries: accented
// names, typographic quotes and dashes, ligatures from PDF text layers, section signs.
const std::vector<std::string> kWords{
    "the",          "Tenant",
    "shall",        "pay",
    "Rent",         "Landlord",
    "premises",     "agreement",
    "notice",       "in",
    "writing",      "of",
    "to",           "and",
    "any",          "clause",
    "Schedule",     "hereby",
    "without",      "prejudice",
    "obligation",   "reasonable",
    "consent",      "term",
    "\u00a7",       "\u201cLease\u201d",
    "\u2014",       "Soci\u00e9t\u00e9",
    "G\u00f6rlitz", "\ufb01xtures",
    "e\ufb00ect",   "M\u00fcller",
    "2025",         "\u00bd",
    "na\u00efve",   "r\u00e9sum\u00e9",
};

std::string sentence(Random& random, std::uint32_t words) {
  std::string text;
  for (std::uint32_t i = 0; i < words; ++i) {
    if (i > 0) text += random.next(12) == 0 ? ", " : " ";
    text += kWords[random.next(static_cast<std::uint32_t>(kWords.size()))];
  }
  return text + ".";
}

documents::ExtractionOutcome make_document() {
  Random random;
  documents::TextOutcome outcome;
  for (std::uint32_t page = 1; page <= kPages; ++page) {
    for (std::uint32_t p = 0; p < kParagraphsPerPage; ++p) {
      std::string text = std::to_string(page) + "." + std::to_string(p + 1) + " ";
      for (std::uint32_t s = 0, n = 2 + random.next(4); s < n; ++s) {
        text += sentence(random, 8 + random.next(20)) + " ";
      }
      outcome.paragraphs.push_back({page, static_cast<std::uint32_t>(outcome.paragraphs.size()),
                                    std::nullopt, std::move(text)});
    }
  }
  return outcome;
}

// Quotes as a model writes them: most copied word for word from a paragraph, some
// elided, some running into the next paragraph, and some that do not occur.
std::vector<CitationRef> make_quotes(const documents::ExtractionOutcome& outcome) {
  const auto& paragraphs = std::get<documents::TextOutcome>(outcome).paragraphs;
  Random random{12345};
  std::vector<CitationRef> quotes;
  for (std::uint32_t n = 1; quotes.size() < kQuotes; ++n) {
    const auto i = random.next(static_cast<std::uint32_t>(paragraphs.size() - 1));
    const std::string& text = paragraphs[i].text;
    const std::size_t from = random.next(static_cast<std::uint32_t>(text.size() / 2));
    std::string span = text.substr(from, 120);
    switch (n % 5) {
      case 1:  // elided: the paragraph's start, then a later piece of it
        span = text.substr(0, 60) + " ... " + text.substr(text.size() / 2, 60);
        break;
      case 2:  // runs into the next paragraph
        span = text.substr(text.size() - 40) + " " + paragraphs[i + 1].text.substr(0, 40);
        break;
      case 3:  // a paraphrase that must not verify
        span += " as amended from time to time by the parties";
        break;
      default:
        break;
    }
    quotes.push_back({n, fmt::format("[{}]", n), std::nullopt, std::move(span)});
  }
  return quotes;
}

void BM_Verify50QuotesIn300Pages(benchmark::State& state) {
  const auto outcome = make_document();
  const auto quotes = make_quotes(outcome);
  std::size_t verified = 0;
  for (auto _ : state) {
    verified = 0;
    for (const auto& quote : quotes) {
      verified += pelr::domain::citations::verify_quotes_in_runs(quote, outcome) ==
                  VerificationStatus::kVerified;
    }
    benchmark::DoNotOptimize(verified);
  }
  state.counters["verified"] = static_cast<double>(verified);
  state.counters["quotes"] = static_cast<double>(quotes.size());
}
BENCHMARK(BM_Verify50QuotesIn300Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Verify50QuotesIn300PagesBatch(benchmark::State& state) {
  const auto outcome = make_document();
  const auto quotes = make_quotes(outcome);
  std::size_t verified = 0;
  for (auto _ : state) {
    const auto statuses = pelr::domain::citations::verify_quotes_in_document(quotes, outcome);
    verified =
        static_cast<std::size_t>(std::ranges::count(statuses, VerificationStatus::kVerified));
    benchmark::DoNotOptimize(verified);
  }
  state.counters["verified"] = static_cast<double>(verified);
  state.counters["quotes"] = static_cast<double>(quotes.size());
}
BENCHMARK(BM_Verify50QuotesIn300PagesBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The share of one verification spent normalising the document.
void BM_Normalize300Pages(benchmark::State& state) {
  const auto outcome = make_document();
  const auto& paragraphs = std::get<documents::TextOutcome>(outcome).paragraphs;
  std::size_t bytes = 0;
  for (const auto& p : paragraphs) bytes += p.text.size();
  for (auto _ : state) {
    std::u32string text;
    text.reserve(bytes);
    for (const auto& p : paragraphs) {
      pelr::domain::citations::append_normalized(p.text, text, nullptr);
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Normalize300Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
