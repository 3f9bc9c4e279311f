export default {
  page: {
    heading: "Playbooks",
    subheading:
      "What you always ask, kept once and used in every matter. A playbook is either a prompt that runs in chat, or a set of columns that starts a comparison.",
  },
  list: {
    loading: "Loading playbooks…",
    error: "Could not load playbooks. {{error}}",
    empty: {
      title: "No playbooks yet.",
      body: "Keep a prompt you retype, or save the columns from a comparison you have already built.",
    },
    newButton: "New playbook",
    editButton: "Edit",
    deleteButton: "Delete",
    bodyPreviewEmpty: "(empty)",
    updated: "Updated {{when}}",
    kind: {
      prompt: "Prompt",
      columns_one: "{{count}} column",
      columns_other: "{{count}} columns",
    },
    origin: {
      shipped: "From Pellarion · {{version}}",
    },
  },
  editor: {
    createHeading: "New playbook",
    editHeading: "Edit playbook",
    nameLabel: "Name",
    namePlaceholder: "e.g. Share purchase — first pass",
    bodyLabel: "What it does",
    bodyPlaceholder:
      "For a prompt playbook this is the prompt itself. For a set of columns, say what the set is for — you will be picking it from a list months from now.",
    cancel: "Cancel",
    submitCreate: "Create playbook",
    submitSave: "Save changes",
    submitting: "Saving…",
    errors: {
      nameRequired: "Name is required.",
      bodyRequired: "Say what this playbook does.",
      columnIncomplete: "Every column needs both a name and a question.",
    },
    columnsLabel: "Columns (optional)",
    columnsHint:
      "Leave these empty and the playbook runs in chat, sending the text above. Fill them in and it starts a comparison instead — one column per question, asked of every document.",
    columnNamePlaceholder: "e.g. Governing law",
    columnPromptPlaceholder: "e.g. Which law governs this agreement? Quote the clause.",
    addColumn: "Add another column",
    removeColumn: "Remove this column",
  },
  deleteModal: {
    heading: "Delete playbook?",
    body: "This deletes “{{name}}”. This cannot be undone.",
    cancel: "Cancel",
    confirm: "Delete playbook",
  },
};
