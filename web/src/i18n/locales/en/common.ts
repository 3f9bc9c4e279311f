export default {
  nav: {
    matters: "Matters",
    workflows: "Playbooks",
    settings: "Settings",
    ariaLabel: "Primary",
  },
  commandPalette: {
    label: "Command palette",
    placeholder: "Jump to a matter, document, or command…",
    noResults: "No results.",
    groupNavigate: "Navigate",
    groupMatters: "Matters",
  },
  citation: {
    sourceAriaLabel: "Source: {{label}}",
    verdict: {
      verified: "Source {{label}} — verified against the document",
      "verified-from-ocr": "Source {{label}} — verified against text read from a scan, not the file's own text",
      "not-found": "Source {{label}} — NOT FOUND in the document cited. This quote could not be verified.",
      pending: "Source {{label}} — not yet checked",
    },
  },
  error: {
    generic: "Something went wrong",
  },
  readiness: {
    noKey: {
      title: "No AI key on this computer.",
      body: "You can open matters, attach documents and write the briefs for a draft — but nothing can be drafted, extracted or checked until a key is added.",
      action: "Add a key",
    },
    wrongProvider: {
      title: "Your key is for a different provider.",
      body: "Pellarion is set to use {{provider}}, and there is no key for it on this computer. Either add one, or switch the selected provider to the one you have a key for.",
      action: "Fix this",
    },
    unrouted: {
      title: "No job is routed yet",
      body: "Choose a provider and model for each job before running anything.",
      action: "Route them",
    },
  },
  beta: {
    label: "Beta",
    title: "Pellarion is in beta. Check everything it produces before you rely on it.",
  },
  version: {
    label: "Version",
  },
  update: {
    available: "Version {{version}} is available.",
    install: "Install and restart",
    download: "Download it",
    cannotVerify: "This copy could not verify the new version, so it will not install it for you.",
    downloading: "Downloading the update…",
  },
};
