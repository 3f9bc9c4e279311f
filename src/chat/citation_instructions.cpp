/*
 * Holds the fixed prompt text that tells the model how to cite documents and lay out its citation
 * block.
 */
#include "chat/citation_instructions.h"

namespace pelr::chat {

// The opening marker must stay the same bytes as kCitationsOpen, which TokenSink searches for to
// stop forwarding tokens; changed here alone, the block would stream to the page as prose. The
// text speaks of the `id=` attribute "above", so it has to follow the documents in the prompt.
const std::string_view kCitationInstructions =
    "When your answer relies on a document in scope, cite it.\n"
    "After your answer \u2014 and only at the very end \u2014 write a citation block:\n\n"
    "<<<CITATIONS>>>"
    "\n1\t<document id>\t<verbatim quote>\n2\t<document id>\t<verbatim quote>\n"
    "<<<END CITATIONS>>>"
    "\n\nOne citation per line: its number, a tab, the document's id exactly as given in its "
    "`id=` attribute above, a tab, then the quote.\n\n"
    "The quote must be copied WORD FOR WORD from that document. It is checked against the "
    "document automatically, and a quote whose words do not appear there is shown to the lawyer "
    "as unverified. Spacing, case and punctuation may differ; the words may not. Use \u2026 to "
    "elide a middle portion if the passage is long \u2014 each part on either side is checked "
    "separately.\n\n"
    "Refer to a citation in your answer as [1], [2]. If nothing in scope supports a statement, "
    "say so rather than citing something that does not support it. Write no citation block at "
    "all if you cited nothing.";

}  // namespace pelr::chat
