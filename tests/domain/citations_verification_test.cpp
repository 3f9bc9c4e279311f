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

const std::vector<std::string> kLease{
    "1.1 The Tenant shall pay the Rent monthly in advance on the first day of each month.",
    "1.2 The Landlord shall keep the structure and exterior in good repair.",
    "Schedule \uff12: \ufb01xtures and \ufb01ttings; area 120 m\u00b2.",
    "\u00c9tat des lieux: the inventory is signed by both parties.",
};

CitationRef quoting(std::optional<std::string> span) {
  return {1, "[1]", std::nullopt, std::move(span)};
}

TEST(CitationsVerification, QuotesAgainstTextLayer) {
  const ExtractionOutcome text = documents::TextOutcome{paragraphs(kLease), {}, {}};
  struct Case {
    std::optional<std::string> span;
    Status expected;
  };
  const std::vector<Case> cases{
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
  };
  for (const auto& c : cases) {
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

TEST(CitationsVerification, DocumentIdIsNotConsulted) {
  const ExtractionOutcome text = documents::TextOutcome{paragraphs(kLease), {}, {}};
  const CitationRef citation{7, "[7]", Uuid::new_v4(), "in good repair"};
  EXPECT_EQ(verify_quotes_in_runs(citation, text), Status::kVerified);
}

}  // namespace
}  // namespace pelr::domain::citations
