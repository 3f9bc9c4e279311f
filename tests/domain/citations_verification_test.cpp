/*
 * Pins when a cited quote counts as found in a document's extracted text. verify_quotes_in_runs
 * checks one citation against one extraction outcome, verify_quotes_in_document a list against one
 * outcome, and verify_cited_quotes a list whose outcomes it fetches through a lookup by document
 * id. The kind of outcome picks the status of a hit: kVerified for a text layer, kVerifiedFromOcr
 * for OCR. The lease and its table of quotes serve both the single and the batch checks, so a new
 * row extends both.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "domain/citations/quote_verification.h"

namespace pelr::domain::citations {
namespace {

using documents::ExtractionOutcome;
using Status = VerificationStatus;

std::vector<documents::Paragraph> paragraphs(const std::vector<std::string>& texts) {
  std::vector<documents::Paragraph> list;
  for (std::uint32_t i = 0; i < texts.size(); ++i) list.push_back({1, i, std::nullopt, texts[i]});
  return list;
}

// Holds a full-width digit, ligatures, a superscript and an accented capital, so that plainly
// typed quotes have to meet such forms on the document's side. Changing a word here can flip the
// expected statuses in lease_cases().
const std::vector<std::string> kLease{
    "1.1 The Tenant shall pay the Rent monthly in advance on the first day of each month.",
    "1.2 The Landlord shall keep the structure and exterior in good repair.",
    "Schedule \uff12: \ufb01xtures and \ufb01ttings; area 120 m\u00b2.",
    "\u00c9tat des lieux: the inventory is signed by both parties.",
};

// Leaves the document id absent, since the functions it feeds are handed the outcome directly.
CitationRef quoting(std::optional<std::string> span) {
  return {1, "[1]", std::nullopt, std::move(span)};
}

struct Case {
  std::optional<std::string> span;
  Status expected;
};

const std::vector<Case>& lease_cases() {
  // A fragment must occur without gaps once blanks and punctuation are gone. "Tenant Rent" becomes
  // "tenantrent", but the lease has words between the two. "area 1200" fails because the text
  // reads "area120m2" there. Paragraphs join without a separator, so "month. 1.2 The Landlord" is
  // found as "month12thelandlord".
  static const std::vector<Case> cases{
      {"The Tenant shall pay the Rent monthly in advance", Status::kVerified},
      {"the tenant SHALL pay the rent, monthly, in advance!", Status::kVerified},
      {"  shall   pay\nthe\trent ", Status::kVerified},
      // Elided quotes: every part must occur, in any order.
      {"The Tenant shall pay ... on the first day of each month", Status::kVerified},
      {"keep the structure \u2026 The Tenant shall pay", Status::kVerified},
      {"in good repair....Schedule 2", Status::kVerified},
      {"...the inventory is signed...", Status::kVerified},
      {"The Tenant shall pay ... the Landlord shall dance", Status::kNotFound},
      // Two dots do not split: "rent..monthly" is one fragment "rentmonthly".
      {"the Rent..monthly", Status::kVerified},
      {"the Rent..in advance", Status::kNotFound},
      // Compatibility forms on either side.
      {"Schedule 2: fixtures and fittings", Status::kVerified},
      {"area 120 m2", Status::kVerified},
      {"\uff11.\uff11 the tenant", Status::kVerified},
      {"etat des lieux", Status::kVerified},
      {"\u00c9TAT DES LIEUX", Status::kVerified},
      {"E\u0301tat des lieux", Status::kVerified},
      // A quote running from one paragraph into the next.
      {"first day of each month. 1.2 The Landlord", Status::kVerified},
      // Quotes that must not verify.
      {"The Tenant shall pay the Rent weekly", Status::kNotFound},
      {"The Tenant shall not pay the Rent", Status::kNotFound},
      {"Tenant Rent", Status::kNotFound},
      {"fixtures and fittings area 1200", Status::kNotFound},
      {"\u00e9tat des lieux sign\u00e9", Status::kNotFound},
      {"...", Status::kNotFound},
      {"\u2026", Status::kNotFound},
      {". . . ; --", Status::kNotFound},
      {"", Status::kNotFound},
      {std::nullopt, Status::kNotFound},
      // Fragments that overlap, repeat or contain one another in one batch.
      {"ant shall pay ... Tenant shall pay the ... shall", Status::kVerified},
      {"in advance ... advance ... in advance on the first", Status::kVerified},
      {"pay the rent pay the rent", Status::kNotFound},
      {"ses...sesx", Status::kNotFound},
  };
  return cases;
}

TEST(CitationsVerification, QuotesAgainstTextLayer) {
  const ExtractionOutcome text = documents::TextOutcome{paragraphs(kLease), {}, {}};
  for (const auto& c : lease_cases()) {
    EXPECT_EQ(verify_quotes_in_runs(quoting(c.span), text), c.expected)
        << c.span.value_or("<no span>");
  }
}

TEST(CitationsVerification, OutcomeKindDecides) {
  const std::string quote = "keep the structure and exterior";
  struct Case {
    std::string name;
    ExtractionOutcome outcome;
    Status expected;
  };
  // The failed outcome carries the quote itself as its message, and the status is still kNotFound:
  // a failure message is not searched as document text.
  const std::vector<Case> cases{
      {"text", documents::TextOutcome{paragraphs(kLease), {}, {}}, Status::kVerified},
      {"ocr", documents::OcrOutcome{paragraphs(kLease), "provider/model", 90},
       Status::kVerifiedFromOcr},
      {"ocr without it", documents::OcrOutcome{paragraphs({"other words"}), "p/m", {}},
       Status::kNotFound},
      {"empty text layer", documents::TextOutcome{}, Status::kNotFound},
      {"scan not yet read", documents::NoTextLayerOutcome{}, Status::kNotFound},
      {"failed read", documents::FailedOutcome{quote}, Status::kNotFound},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(verify_quotes_in_runs(quoting(quote), c.outcome), c.expected) << c.name;
  }
}

// Checking many quotes at once must give, quote for quote, what checking each alone
// gives: over the table above, over every slice of the lease (found, and with one
// character changed, mostly not), and over each kind of outcome.
TEST(CitationsVerification, BatchAgreesWithOneByOne) {
  std::vector<CitationRef> citations;
  for (const auto& c : lease_cases()) citations.push_back(quoting(c.span));
  std::string joined;
  for (const auto& p : kLease) joined += p + " ";
  // At least 13 bytes remain after from, so no slice is empty; near the end substr shortens the
  // 40-byte ones. Offsets count bytes, so a slice may begin or end inside a multi-byte character,
  // and both ways of checking must agree on that too.
  for (std::size_t from = 0; from + 12 < joined.size(); from += 7) {
    for (const std::size_t len : {3u, 12u, 40u}) {
      std::string slice = joined.substr(from, len);
      citations.push_back(quoting(slice));
      // Replaces the middle byte, index 1, 6 or 20 for a full slice of 3, 12 or 40.
      slice[slice.size() / 2] = 'q';
      citations.push_back(quoting(slice));
      // Adds an elided quote whose second part is the same for a given length, so the batch holds
      // many repeated fragments.
      citations.push_back(quoting(joined.substr(from, len) + "..." + joined.substr(0, len)));
    }
  }
  const std::vector<ExtractionOutcome> outcomes{
      documents::TextOutcome{paragraphs(kLease), {}, {}},
      documents::OcrOutcome{paragraphs(kLease), "p/m", {}},
      documents::TextOutcome{},
      documents::NoTextLayerOutcome{},
  };
  for (const auto& outcome : outcomes) {
    const std::vector<Status> batch = verify_quotes_in_document(citations, outcome);
    // Fatal, since the loop below indexes batch by citation.
    ASSERT_EQ(batch.size(), citations.size());
    for (std::size_t i = 0; i < citations.size(); ++i) {
      EXPECT_EQ(batch[i], verify_quotes_in_runs(citations[i], outcome))
          << citations[i].span.value_or("<no span>");
    }
  }
}

TEST(CitationsVerification, CitedQuotesUseTheirOwnDocument) {
  const Uuid lease = Uuid::new_v4();
  const Uuid scan = Uuid::new_v4();
  const Uuid unknown = Uuid::new_v4();
  const ExtractionOutcome lease_text = documents::TextOutcome{paragraphs(kLease), {}, {}};
  const ExtractionOutcome scan_text = documents::OcrOutcome{paragraphs({"Annex B"}), "p/m", {}};
  int lookups = 0;
  // Counts its calls, and returns null for an id it doesn't know. The pointers refer to locals of
  // this test, which outlive the call under test.
  const OutcomeLookup outcome_of = [&](const Uuid& id) -> const ExtractionOutcome* {
    ++lookups;
    if (id == lease) return &lease_text;
    if (id == scan) return &scan_text;
    return nullptr;
  };
  // Citation 6 names the lease but quotes the scan's text, so a search across all documents would
  // wrongly verify it. Citation 5 has no document and can't be looked up.
  const std::vector<CitationRef> citations{
      {1, "[1]", lease, "in good repair"},        {2, "[2]", scan, "annex b"},
      {3, "[3]", scan, "in good repair"},         {4, "[4]", unknown, "in good repair"},
      {5, "[5]", std::nullopt, "in good repair"}, {6, "[6]", lease, "Annex B"},
      {7, "[7]", lease, "The Tenant shall pay"},
  };
  EXPECT_EQ(verify_cited_quotes(citations, outcome_of),
            (std::vector<Status>{Status::kVerified, Status::kVerifiedFromOcr, Status::kNotFound,
                                 Status::kNotFound, Status::kNotFound, Status::kNotFound,
                                 Status::kVerified}));
  // Six citations carry an id, but they name three different documents. Each one is fetched once,
  // the unknown one included, although the scan and the lease are cited more than once.
  EXPECT_EQ(lookups, 3);
}

TEST(CitationsVerification, DocumentIdIsNotConsulted) {
  const ExtractionOutcome text = documents::TextOutcome{paragraphs(kLease), {}, {}};
  const CitationRef citation{7, "[7]", Uuid::new_v4(), "in good repair"};
  // The citation's id is random and matches nothing, yet the quote verifies. Passing the outcome
  // of the right document is therefore up to the caller.
  EXPECT_EQ(verify_quotes_in_runs(citation, text), Status::kVerified);
}

}  // namespace
}  // namespace pelr::domain::citations
