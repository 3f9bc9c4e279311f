/*
 * Small inputs are run through the XML reader and its helpers, and the results are compared with
 * exact expected values. For the reader, events_of pulls from one XmlReader until a fault or the
 * end of the document and flattens what it saw into strings, so a whole event sequence is compared
 * as one vector. The name, reference and attribute tests call free functions directly, with no
 * reader involved. In the tables the input itself labels a failed case.
 */
#include "documents/xml/xml_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "documents/xml/references.h"

namespace pelr::documents::xml {
namespace {

// The events of a document as short texts ("<a>", "</a>", "'text'", "&amp;"),
// ending with "!" and the fault's message when there is one.
std::vector<std::string> events_of(std::string_view bytes) {
  std::vector<std::string> out;
  XmlReader reader(bytes);
  // The loop has two ways out, a fault or kEndOfDocument. Events that came before a fault stay in
  // the list, with the fault as its last item.
  while (true) {
    auto event = reader.next();
    if (!event) {
      out.push_back("! " + event.error().message());
      return out;
    }
    switch (event->kind) {
      case XmlEventKind::kStart:
        out.push_back("<" + std::string(event->name) + ">");
        break;
      case XmlEventKind::kEnd:
        out.push_back("</" + std::string(event->name) + ">");
        break;
      case XmlEventKind::kText:
        out.push_back("'" + std::string(event->text) + "'");
        break;
      case XmlEventKind::kReference:
        out.push_back("&" + std::string(event->name) + ";");
        break;
      case XmlEventKind::kEndOfDocument:
        return out;
    }
  }
}

using Events = std::vector<std::string>;

TEST(XmlReader, EventsOfWellFormedInput) {
  struct Case {
    std::string input;
    Events events;
  };
  // The table fixes what stays silent as well as what is reported: comments, processing
  // instructions, declarations and CDATA sections give no event. References are reported by name
  // and not resolved, even when the DOCTYPE declares the entity, so they split the text around
  // them: "a&amp;b" gives 'a', &amp;, 'b'.
  for (const auto& c : std::vector<Case>{
           {"<w:p><w:t>Hi</w:t></w:p>", {"<w:p>", "<w:t>", "'Hi'", "</w:t>", "</w:p>"}},
           {"<a/>", {"<a>", "</a>"}},
           {"<a x='1' y=\"2\"/>", {"<a>", "</a>"}},
           {"<a> b \n</a >", {"<a>", "' b \n'", "</a>"}},
           {"<t>a&amp;b&#65;</t>", {"<t>", "'a'", "&amp;", "'b'", "&#65;", "</t>"}},
           {"\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>", {"<a>", "</a>"}},
           {"<!-- c --><a><!-- <b> --></a>", {"<a>", "</a>"}},
           {"<a><![CDATA[<not text>]]></a>", {"<a>", "</a>"}},
           {"<?pi stuff?><a/>", {"<a>", "</a>"}},
           {"<!DOCTYPE a [<!ENTITY e 'x>y'> <!ELEMENT a ANY>]><a>&e;</a>", {"<a>", "&e;", "</a>"}},
           {"<a x='>'>t</a>", {"<a>", "'t'", "</a>"}},
           // Elements still open at the end are not a fault.
           {"<a><b>text", {"<a>", "<b>", "'text'"}},
           {"", {}},
       }) {
    EXPECT_EQ(events_of(c.input), c.events) << c.input;
  }
}

TEST(XmlReader, Faults) {
  struct Case {
    std::string input;
    std::string fault;
  };
  // The offset in a message is where the faulty construct begins, not where reading stopped. In
  // "<a><b></a>" the two start tags take bytes 0 to 5, so the mismatch is at byte 6.
  for (const auto& c : std::vector<Case>{
           {"<a></b>", "mismatched end tag: expected </a>, found </b> at byte 3"},
           {"<a><b></a>", "mismatched end tag: expected </b>, found </a> at byte 6"},
           {"</a>", "end tag </a> without a start tag at byte 0"},
           {"<a>x</a y>", "malformed end tag at byte 4"},
           {"<a", "unterminated start tag at byte 0"},
           {"<a <b>", "unterminated start tag at byte 0"},
           {"< a>", "malformed start tag at byte 0"},
           {"<a>&amp</a>", "unterminated reference at byte 3"},
           {"<!-- open", "unterminated comment at byte 0"},
           {"<a><![CDATA[x</a>", "unterminated CDATA section at byte 3"},
           {"<?xml", "unterminated processing instruction at byte 0"},
           {"<!DOCTYPE a [", "unterminated declaration at byte 0"},
       }) {
    Events events = events_of(c.input);
    // This must stop the test case first, because back() on an empty vector is undefined. Events
    // ahead of the fault are not compared.
    ASSERT_FALSE(events.empty()) << c.input;
    EXPECT_EQ(events.back(), "! " + c.fault) << c.input;
  }
}

TEST(XmlReader, LocalNames) {
  EXPECT_EQ(local_name("w:p"), "p");
  EXPECT_EQ(local_name("p"), "p");
  // The cut is at the first colon, so later colons stay in the local name.
  EXPECT_EQ(local_name("a:b:c"), "b:c");
}

TEST(XmlReferences, ResolveByTheDocumentRules) {
  struct Case {
    std::string name;
    std::optional<char32_t> c;
  };
  // The refused numbers sit on edges: zero, a surrogate (D800), one past the last code point
  // (110000 hex) and 2^32, which does not fit 32 bits. Signs and a capital X are refused too, and
  // names are case-sensitive.
  for (const auto& c : std::vector<Case>{
           {"#65", U'A'},
           {"#x41", U'A'},
           {"#x1F600", U'\U0001F600'},
           {"quot", U'"'},
           {"apos", U'\''},
           {"amp", U'&'},
           {"lt", U'<'},
           {"gt", U'>'},
           {"#xD800", std::nullopt},
           {"#0", std::nullopt},
           {"#X41", std::nullopt},
           {"#x110000", std::nullopt},
           {"nbsp", std::nullopt},
           {"#", std::nullopt},
           {"#x", std::nullopt},
           {"#4294967296", std::nullopt},
           {"#-1", std::nullopt},
           {"#x+41", std::nullopt},
           {"AMP", std::nullopt},
       }) {
    EXPECT_EQ(resolve_reference(c.name), c.c) << c.name;
  }
}

TEST(XmlAttributes, FirstValueThatUnescapesWins) {
  struct Case {
    std::string attributes;
    std::string local;
    std::optional<std::string> value;
  };
  // Prefixes are ignored in the match, so x:val and w:val both count as "val". A match whose value
  // has an unknown reference, or a byte that is not UTF-8, is passed over and the search goes on.
  for (const auto& c : std::vector<Case>{
           {R"( w:val="1")", "val", "1"},
           {R"( w:val='a&amp;b')", "val", "a&b"},
           {R"( x:val="&bogus;" w:val="2")", "val", "2"},
           {R"( w:val="&#0;")", "val", std::nullopt},
           {" w:val=\"\xFF\" w:val=\"ok\"", "val", "ok"},
           {R"( w:other="1")", "val", std::nullopt},
           {R"( w:val = "spaced")", "val", "spaced"},
           {R"( w:styleId="Heading1" w:val="x")", "styleId", "Heading1"},
           // A malformed attribute ends the search; the tag itself stays good.
           {R"( w:broken w:val="1")", "val", std::nullopt},
           {R"( w:val=unquoted)", "val", std::nullopt},
           {"", "val", std::nullopt},
       }) {
    EXPECT_EQ(attribute_value(c.attributes, c.local), c.value) << c.attributes;
  }
}

}  // namespace
}  // namespace pelr::documents::xml
