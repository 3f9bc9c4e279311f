#include "chat/cited_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/citations/quote_verification.h"

namespace pelr::chat {
namespace {

namespace documents = domain::documents;
using domain::citations::CitationRef;

// Normalising a document once for all its citations gives the verdict of the
// one-quote check for every quote and outcome.
TEST(CitedText, SameVerdictsAsCheckingEachQuoteAlone) {
  const std::vector<documents::Paragraph> paragraphs{
      {.text = "The landlord may enter on giving forty-eight hours\u2019 written"},
      {.text = "notice, except in an \uFB01re or other EMERGENCY."},
      {.text = "Rent: \u00BD of the Soci\u00E9t\u00E9\u2019s turnover."}};
  const std::vector<documents::ExtractionOutcome> outcomes{
      documents::TextOutcome{.paragraphs = paragraphs},
      documents::OcrOutcome{.paragraphs = paragraphs, .engine = "e"},
      documents::TextOutcome{},
      documents::NoTextLayerOutcome{},
      documents::FailedOutcome{"unreadable"},
  };
  const std::vector<std::optional<std::string>> quotes{
      std::nullopt,
      "",
      "...",
      "forty-eight hours' written notice",
      "written notice, except",  // across two paragraphs
      "The landlord \u2026 emergency",
      "emergency ... the landlord",  // any order
      "fire or other emergency",     // a ligature in the text
      "1/2 of the societe",          // not the same characters after normalising
      "\u00BD of the Soci\u00E9t\u00E9",
      "the tenant may withhold rent",
      "landlord.....nowhere",
  };
  for (const auto& outcome : outcomes) {
    const std::optional<CitedText> cited = cited_text(outcome);
    for (const auto& quote : quotes) {
      const CitationRef citation{.number = 1, .label = "[1]", .span = quote};
      EXPECT_EQ(verify_cited_quote(citation, cited),
                domain::citations::verify_quotes_in_runs(citation, outcome))
          << quote.value_or("<none>") << " / outcome " << outcome.index();
    }
  }
}

}  // namespace
}  // namespace pelr::chat
