/*
 * Checks the text that states a matter's governing law. The preamble is put together from the
 * law's name, an optional list of the other jurisdictions in scope, and a fixed closing. One form
 * of the function takes a matter directly; the other looks it up by id through the read pool and
 * gives nothing when it can't find one.
 */
#include "host/governing_law.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/scratch_dir.h"
#include "host/data_folder.h"
#include "host/databases.h"

namespace pelr::host {
namespace {

using domain::matters::Jurisdiction;

// The leading space joins this to the sentence before it, whichever of the two optional forms that
// sentence has.
constexpr std::string_view kClosing =
    " Draft and answer under the governing law named above. Where another jurisdiction's law is "
    "relevant, say which one you are relying on rather than blending them.";

// Sets just the two fields that the expected texts vary with; the rest keep their defaults.
readmodel::Matter matter(Jurisdiction governing, std::vector<Jurisdiction> jurisdictions) {
  readmodel::Matter m;
  m.governing_law = governing;
  m.jurisdictions = std::move(jurisdictions);
  return m;
}

TEST(GoverningLaw, LawNamesInValueSetOrder) {
  // The position in this list is the enum's numeric value, so a jurisdiction inserted in the
  // middle of the enum shifts each later name. The article is part of the name where the sentence
  // needs it, as in "the law of the State of Delaware".
  const std::vector<std::string_view> names = {"India",
                                               "England and Wales",
                                               "Scotland",
                                               "Northern Ireland",
                                               "Ireland",
                                               "the State of Delaware",
                                               "the State of New York",
                                               "Singapore",
                                               "Hong Kong SAR",
                                               "the Dubai International Financial Centre",
                                               "the Abu Dhabi Global Market",
                                               "Mauritius",
                                               "the Cayman Islands",
                                               "the British Virgin Islands",
                                               "Bermuda",
                                               "Jersey",
                                               "Guernsey",
                                               "Australia",
                                               "New Zealand",
                                               "Ontario",
                                               "Malaysia",
                                               "South Africa"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(jurisdiction_law_name(static_cast<Jurisdiction>(i)), names[i]);
  }
  // Pins the length of the expected closing itself, so that an accidental edit to the copy in this
  // test shows up.
  EXPECT_EQ(kClosing.size(), 160u);
}

TEST(GoverningLaw, Preamble) {
  struct Case {
    readmodel::Matter matter;
    std::string text;
  };
  // The governing law is left out of the scope list each time it occurs, while the others keep
  // their order and their duplicates: India, India, England, England gives "India, India". When
  // nothing remains, as for Delaware alone, the whole scope sentence is dropped.
  for (const Case& c : std::vector<Case>{
           {matter(
                Jurisdiction::kEnglandAndWales,
                {Jurisdiction::kEnglandAndWales, Jurisdiction::kIndia, Jurisdiction::kSingapore}),
            "This matter is governed by the law of England and Wales. Other jurisdictions are in "
            "scope for this deal: India, Singapore." +
                std::string(kClosing)},
           {matter(Jurisdiction::kDelaware, {Jurisdiction::kDelaware}),
            "This matter is governed by the law of the State of Delaware." + std::string(kClosing)},
           {matter(Jurisdiction::kEnglandAndWales,
                   {Jurisdiction::kIndia, Jurisdiction::kIndia, Jurisdiction::kEnglandAndWales,
                    Jurisdiction::kEnglandAndWales}),
            "This matter is governed by the law of England and Wales. Other jurisdictions are in "
            "scope for this deal: India, India." +
                std::string(kClosing)},
       }) {
    EXPECT_EQ(governing_law_preamble(c.matter), c.text);
  }
}

TEST(GoverningLaw, NoPreambleWithoutTheMatter) {
  testing::ScratchDir scratch;
  // Opening the pool also creates the tables, so the first lookup fails to find a row rather than
  // a table.
  auto pool = open_read_pool(sqlite_url(scratch.path() / "read.sqlite3"));
  ASSERT_TRUE(pool);
  EXPECT_EQ(governing_law_preamble(*pool, Uuid::new_v4()), std::nullopt);
  // A lookup that fails gives none too.
  {
    // The inner scope gives the connection back to the pool before the next lookup needs one.
    auto db = pool->acquire();
    ASSERT_TRUE(db);
    ASSERT_TRUE((*db)->execute("DROP TABLE matters"));
  }
  // With the table gone the query itself fails, and the caller gets the same empty result as for
  // an unknown id.
  EXPECT_EQ(governing_law_preamble(*pool, Uuid::new_v4()), std::nullopt);
}

}  // namespace
}  // namespace pelr::host
