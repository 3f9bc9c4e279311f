export default {
  list: {
    heading: "Drafts",
    subheading:
      "Write a document section by section. You say what each section should cover; Pellarion drafts all of them from the documents in this matter.",
    loading: "Loading drafts…",
    error: "Could not load drafts. {{error}}",
    empty: {
      title: "No drafts yet.",
      body: "Create one to start drafting sections.",
    },
    newButton: "New draft",
    sectionCount_one: "{{count}} section",
    sectionCount_other: "{{count}} sections",
    updated: "Updated {{when}}",
    deleteButton: "Delete {{title}}",
    deleteModal: {
      heading: "Delete this draft?",
      body: "“{{title}}” and everything drafted for it will be removed. The documents it was drafted from are untouched.",
      cancel: "Cancel",
      confirm: "Delete draft",
    },
  },
  newDraft: {
    heading: "New draft",
    intro:
      "Name the document and Pellarion drafts it from the papers in this matter. Add sections only if you want to control the structure yourself.",
    titleLabel: "Document title",
    titleHint: "What this document is, e.g. “Board minutes — completion”.",
    titlePlaceholder: "e.g. Share Purchase Agreement",
    briefLabel: "What is this about? (optional)",
    briefHint:
      "The facts Pellarion cannot read off the papers — parties, amounts, dates, what you are asking for. Without this it can only draft from the title and whatever is attached.",
    briefPlaceholder:
      "e.g. Acting for the complainant. Cheque no. 004512 for ₹4,00,000 dated 12 March 2026, drawn by Meridian Traders, returned unpaid for insufficient funds on 18 March. Statutory notice under s. 138 NI Act.",
    sectionsLabel: "Sections (optional)",
    sectionsHint:
      "Leave these empty and Pellarion takes the structure from your documents. Fill them in to say exactly what each section must cover — the brief is what you would tell a junior.",
    sectionTitlePlaceholder: "e.g. Definitions",
    sectionBriefPlaceholder: "e.g. Define the key terms used throughout the agreement.",
    addRow: "Add another section",
    removeRow: "Remove this section",
    submit: "Create and draft",
    submitting: "Drafting…",
    cancel: "Cancel",
    saveOnly: "Save for later",
    errors: {
      titleRequired: "Give the document a title.",
      sectionIncomplete: "Every section needs both a title and a brief.",
    },
  },
  detail: {
    loading: "Loading draft…",
    error: "Could not load draft. {{error}}",
    runButton: "Run",
    running: "Running…",
    sections: {
      pending: "Not started",
      generating: "Generating…",
      unknownError: "Drafting failed.",
    },
  },
  brief: {
    heading: "What this document is about",
    empty: "No brief. Pellarion is drafting from the title and the attached documents alone.",
    edit: "Edit brief",
    save: "Save brief",
    cancel: "Cancel",
    saving: "Saving…",
    placeholder: "The facts — parties, amounts, dates, what you are asking for.",
    rerunHint: "Saved. Press Run to redraft from the corrected facts.",
  },
  sectionConfig: {
    titleLabel: "Section title",
    titlePlaceholder: "e.g. Definitions",
    briefLabel: "Brief",
    briefPlaceholder: "What should this section cover?",
    addButton: "Add section",
    adding: "Adding…",
    removeButton: "Remove {{title}}",
    removeModal: {
      heading: "Remove section?",
      body: "This removes “{{title}}” and its drafted content. This cannot be undone.",
      cancel: "Cancel",
      confirm: "Remove section",
    },
    editButton: "Edit {{title}}",
    saveButton: "Save changes",
    cancelEdit: "Cancel",
    editingNotice:
      "Editing “{{title}}”. Saving discards any text already drafted for it — that text answered the previous brief. Re-run the draft to regenerate.",
  },
  warnings: {
    kind: {
      citationNeeded: "Citation needed",
      placeholder: "Placeholder",
      lawyerToConfirm: "Needs your answer",
    },
  },
  fill: {
    unlabelled: "Fill this in",
    banner_one: "{{count}} blank to fill in",
    banner_other: "{{count}} blanks to fill in",
    bannerBody:
      "Pellarion leaves a blank where it cannot source a fact from your documents, instead of inventing one. Click a blank to fill it in.",
    checkHeading_one: "{{count}} thing to check",
    checkHeading_other: "{{count}} things to check",
  },
  preview: {
    heading: "Preview",
    downloadButton: "Download .docx",
    downloading: "Rendering…",
    renderError: "Could not render the draft. {{error}}",
    docxFilter: "Word document",
  },
};
