export default {
  page: {
    heading: "Citation check",
    intro:
      "Every value the AI pulled out of your documents, next to the exact words it came from. Verified means Pellarion found those words in the document. Flagged means it did not — read that row yourself before relying on it.",
    summary_one: "{{count}} extracted field · {{flaggedCount}} flagged",
    summary_other: "{{count}} extracted fields · {{flaggedCount}} flagged",
    loading: "Loading review rows…",
    error: "Could not load review rows: {{error}}",
    empty:
      "Nothing to check yet. Run a comparison on the Tables tab — every value it pulls out shows up here next to the words it came from, flagged if those words are not actually in the document.",
  },
  status: {
    verified: "Verified",
    verifiedFromOcr: "Verified (from scan)",
    flagged: "Flagged",
    pending: "Pending",
  },
  columns: {
    source: "Document",
    clause: "Clause / field",
    extractedValue: "Extracted value",
    citation: "Citation",
    status: "Status",
  },
  grid: {
    ariaLabel: "Review grid",
    noCitation: "No citation",
  },
};
