export default {
  page: {
    heading: "Settings",
    subheading: "Model access and legal corpus are independent — set each on its own terms.",
  },
  theme: {
    switchToLight: "Switch to light theme",
    switchToDark: "Switch to dark theme",
  },
  modelAccess: {
    heading: "Model access",
    privacyNote: {
      desktopByok: {
        headline: "Nothing reaches Pellarion's servers.",
        body: "Pellarion calls the AI provider you chose, directly from this computer, using your own key kept here. Your documents and your key never pass through us. What you send goes only to that provider, under their terms — and the major providers do not train on it.",
      },
      serverManagedSingle: {
        headline: "Proxied through Pellarion's servers.",
        body: "Your question passes through Pellarion on its way to the provider, so we handle the document text briefly. We keep it for up to 48 hours, encrypted, then delete it, and we never train on it. The provider does not train on it either. Two parties handle it — us and the provider — and both are named here.",
      },
      serverManagedTeam: {
        headline: "Runs inside your firm's own cloud tenant.",
        body: "Hosted runs frontier models inside your firm's own cloud tenant — for example Azure OpenAI or AWS Bedrock — under your firm's own agreements. Data does not leave the firm. High-touch setup, no self-serve controls.",
      },
    },
  },
  corpus: {
    heading: "Legal corpus",
  },
  privacy: {
    heading: "Privacy & data",
  },
  status: {
    heading: "Status",
  },
  activity: {
    heading: "Activity",
  },
};
