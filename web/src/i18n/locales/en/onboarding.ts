export default {
  claim: {
    lead: "Your documents stay on this machine.",
    body: "Pellarion reads, drafts and checks citations locally. Nothing is uploaded, nothing is stored on our servers, and there is no account to create.",
  },
  key: {
    heading: "One thing has to run elsewhere",
    body: "The language model. It is the only part of Pellarion that cannot run on a laptop, so you bring your own — an API key from a provider you choose and pay directly. The key is held in this computer's keychain and is never sent to us.",
    consequence:
      "Until a key is added, Pellarion can open matters, attach documents and hold briefs, but it cannot answer, draft or extract.",
  },
  providers: {
    heading: "Where to get one",
    note: "Any of these works. Each opens its own console; you will need to sign up and generate a key, which most providers show exactly once.",
    openConsole: "Open {{provider}} console",
    anthropic: "Claude — strongest on long documents and careful drafting.",
    openai: "GPT — broad capability, widely available.",
    gemini: "Gemini — large context, competitive pricing.",
    fireworks: "Open-weight models — cheapest to run, useful for bulk extraction.",
  },
  paste: {
    heading: "Then paste it here",
    body: "Saving verifies the key with the provider before storing it, so a typo fails now rather than halfway through a draft.",
  },
  done: {
    action: "Start working",
  },
  skip: {
    action: "Look around first",
    note: "You can add a key any time from Settings.",
  },
};
