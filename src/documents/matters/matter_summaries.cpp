#include "documents/matters/matter_summaries.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json/codec.h"
#include "base/present_copy.h"
#include "base/utc_time.h"
#include "domain/matters/jurisdiction.h"
#include "domain/matters/matter_decisions.h"
#include "domain/matters/matter_status.h"
#include "readmodel/decoding.h"
#include "readmodel/matter_queries.h"
#include "readmodel/row_steps.h"

namespace pelr::documents {

namespace {

constexpr int kId = readmodel::kMatterId;
constexpr int kMatterNumber = readmodel::kMatterNumber;
constexpr int kTitle = readmodel::kMatterTitle;
constexpr int kClient = readmodel::kMatterClient;
constexpr int kGoverningLaw = readmodel::kMatterGoverningLaw;
constexpr int kJurisdictions = readmodel::kMatterJurisdictions;
constexpr int kStatus = readmodel::kMatterStatus;
constexpr int kOpenedOn = readmodel::kMatterOpenedOn;
constexpr int kLastActivity = readmodel::kMatterLastActivity;
constexpr int kTrustedRoot = readmodel::kMatterTrustedRoot;

// A text column's value, or none for another type (NULL included); valid
// until the next row.
std::optional<std::string_view> text_of(const base::sqlite::Statement& row, int column) {
  if (row.column_type(column) != base::sqlite::ColumnType::kText) return std::nullopt;
  return row.column_text_view(column);
}

// Lets the maps keyed by text be asked with a view, without a copy per row.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// The 36-character lower-case hyphenated form, which Uuid::to_string gives
// back unchanged.
bool is_canonical_id(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

// The JSON text that each distinct stored value of a JSON column is written
// as, read once per listing: a roster of thousands holds a handful of
// governing laws, jurisdiction lists and statuses.
template <class T>
class Rewritten {
 public:
  // None when the stored text does not read as a T.
  const std::string* of(std::string_view stored) {
    auto known = written_.find(stored);
    if (known != written_.end()) return &known->second;
    auto value = readmodel::from_json<T>(std::string(stored));
    if (!value) return nullptr;
    return &written_.emplace(std::string(stored), json::write(*value)).first->second;
  }

 private:
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> written_;
};

// Writes the listing as the codec of a MatterSummary list would, byte for
// byte, straight from the rows: a row whose columns hold what the read model
// writes is copied through with only the times reformatted, and any other
// row is decoded whole as before, so it gives the decoder's value or error.
class SummaryWriter {
 public:
  SummaryWriter(const std::unordered_map<std::string, std::uint32_t>& counts,
                const readmodel::FlaggedCounts& flagged, std::size_t room)
      : counts_(counts.begin(), counts.end()), flagged_(flagged.begin(), flagged.end()) {
    out_.reserve(room);
    base::make_present(out_.data(), out_.capacity());
  }

  Result<void> row(const base::sqlite::Statement& row) {
    out_ += out_.size() > 1 ? ',' : '[';
    if (copied(row)) return {};
    auto matter = readmodel::decode_matter_row(row);
    if (!matter) return fail(std::move(matter.error()));
    const std::string id = matter->id.to_string();
    out_ += json::write(
        MatterSummary{std::move(*matter), count_of(counts_, id), count_of(flagged_, id)});
    return {};
  }

  std::string take() && {
    out_ += out_.empty() ? "[]" : "]";
    return std::move(out_);
  }

 private:
  using Counts = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;

  static std::uint32_t count_of(const Counts& counts, std::string_view id) {
    auto count = counts.find(id);
    return count == counts.end() ? 0 : count->second;
  }

  // Appends the row's summary if every column holds what the read model
  // writes; appends nothing otherwise.
  bool copied(const base::sqlite::Statement& row) {
    std::optional<std::string_view> text[kTrustedRoot + 1];
    for (int column = kId; column <= kTrustedRoot; ++column) {
      text[column] = text_of(row, column);
      if (!text[column] && column != kTrustedRoot) return false;
    }
    if (!text[kTrustedRoot] && row.column_type(kTrustedRoot) != base::sqlite::ColumnType::kNull) {
      return false;
    }
    const std::string* governing_law = laws_.of(*text[kGoverningLaw]);
    const std::string* jurisdictions = jurisdiction_lists_.of(*text[kJurisdictions]);
    const std::string* status = statuses_.of(*text[kStatus]);
    auto opened_on = UtcTime::parse_rfc3339_strict(*text[kOpenedOn]);
    auto last_activity = UtcTime::parse_rfc3339_strict(*text[kLastActivity]);
    if (!is_canonical_id(*text[kId]) || !governing_law || !jurisdictions || !status || !opened_on ||
        !last_activity) {
      return false;
    }
    out_ += R"({"matter":{"id":")";
    out_ += *text[kId];
    out_ += R"(","matterNumber":)";
    json::append_quoted(out_, *text[kMatterNumber]);
    out_ += R"(,"title":)";
    json::append_quoted(out_, *text[kTitle]);
    out_ += R"(,"client":)";
    json::append_quoted(out_, *text[kClient]);
    out_ += R"(,"governingLaw":)";
    out_ += *governing_law;
    out_ += R"(,"jurisdictions":)";
    out_ += *jurisdictions;
    out_ += R"(,"status":)";
    out_ += *status;
    out_ += R"(,"openedOn":")";
    out_ += opened_on->to_rfc3339();
    out_ += R"(","lastActivity":")";
    out_ += last_activity->to_rfc3339();
    out_ += '"';
    if (text[kTrustedRoot]) {
      out_ += R"(,"trustedRoot":)";
      json::append_quoted(out_, *text[kTrustedRoot]);
    }
    out_ += R"(},"documentCount":)";
    out_ += std::to_string(count_of(counts_, *text[kId]));
    out_ += R"(,"flaggedCitationCount":)";
    out_ += std::to_string(count_of(flagged_, *text[kId]));
    out_ += '}';
    return true;
  }

  const Counts counts_;
  const Counts flagged_;
  Rewritten<domain::matters::Jurisdiction> laws_;
  Rewritten<std::vector<domain::matters::Jurisdiction>> jurisdiction_lists_;
  Rewritten<domain::matters::MatterStatus> statuses_;
  std::string out_;
};
}  // namespace

Result<std::string> list_matter_summaries_json(const base::sqlite::Pool& pool,
                                               const readmodel::FlaggedCounts& flagged) {
  auto counts = readmodel::count_documents_per_matter(pool);
  if (!counts) return fail(counts.error());
  // A roster changes little between two reads: the last one's size makes
  // room for this one at once, instead of a text of megabytes growing by
  // copies (each into fresh pages).
  static std::atomic<std::size_t> last_bytes{0};
  SummaryWriter writer(*counts, flagged, last_bytes.load() + last_bytes.load() / 8);
  auto listed = readmodel::each_matter_list_row(
      pool, [&](const base::sqlite::Statement& row) { return writer.row(row); });
  if (!listed) return fail(listed.error());
  std::string listing = std::move(writer).take();
  last_bytes.store(listing.size());
  return listing;
}

Result<std::string> list_matter_summaries_json(const base::sqlite::Pool& pool) {
  auto flagged = readmodel::count_flagged_citations_per_matter(pool);
  if (!flagged) return fail(flagged.error());
  return list_matter_summaries_json(pool, *flagged);
}

Result<MatterSummary> get_matter_summary(const base::sqlite::Pool& pool, const Uuid& matter_id) {
  auto matter = readmodel::find_matter(pool, matter_id);
  if (!matter) return fail(matter.error());
  if (!*matter) return fail(domain::matters::matter_not_found(matter_id));
  auto count = readmodel::count_documents_of_matter(pool, (*matter)->id);
  if (!count) return fail(count.error());
  auto flagged = readmodel::count_flagged_citations(pool, (*matter)->id);
  if (!flagged) return fail(flagged.error());
  return MatterSummary{std::move(**matter), *count, *flagged};
}

}  // namespace pelr::documents
