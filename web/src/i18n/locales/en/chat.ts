export default {
  page: {
    heading: "Chat",
    subheading:
      "Ask about this matter. Answers are drawn from the documents you put in scope — and every quote is checked back against them.",
  },
  thread: {
    loading: "Loading thread…",
    error: "Could not load this thread: {{error}}",
    empty: "No messages yet. Ask a question to start the thread.",
    waitingAriaLabel: "Waiting for a reply",
  },
  failed: {
    heading: "This answer stopped before it was finished.",
    reason: {
      connect: "Pellarion could not reach the AI provider. Check this computer's internet connection, then ask again.",
      timeout: "The AI provider took too long to answer. Ask again in a moment.",
      key: "The AI provider did not accept the key. Check it under Settings → Model access, then ask again.",
      busy: "The AI provider is busy or has had too many requests. Wait a minute, then ask again.",
      other:
        "The AI provider could not finish the answer. Ask again; if it keeps failing, check Settings → Model access.",
    },
    details: "Details",
  },
  composer: {
    placeholder: "Ask about this matter's record…",
    sendButtonAriaLabel: "Send message",
    hint: {
      enterAction: "to send",
      shiftEnterAction: "newline",
    },
  },
  scope: {
    summary: "{{count}} of {{total}} documents in scope",
    triggerAriaLabel: "Choose which documents the AI can see",
    heading: "Documents in this chat's scope",
    loading: "Loading documents…",
    error: "Could not load documents. {{error}}",
    empty: "No documents attached to this matter yet.",
    reason: {
      notExtracted: "Not extracted",
      scanned: "Scanned — no text layer",
      extractionFailed: "Extraction failed",
    },
    explainer: "The AI can only read the documents ticked here. Untick one and it is not in the conversation at all.",
  },
  workflowPicker: {
    trigger: "Run a playbook",
    triggerAriaLabel: "Run a playbook",
    heading: "Your playbooks",
    explainer:
      "A playbook is what you always ask, written once. Picking one sends it as your next message — nothing else happens, and you can follow up as usual. Playbooks that hold columns start a comparison instead, from the Tables tab.",
    loading: "Loading your playbooks…",
    error: "Could not load your playbooks. {{error}}",
    empty: "You have not written a playbook yet.",
    emptyLink: "Write one",
  },
};
