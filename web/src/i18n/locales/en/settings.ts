export default {
  page: {
    heading: "Settings",
    subheading: "Model access and legal corpus are independent — set each on its own terms.",
  },
  nav: {
    ariaLabel: "Settings sections",
    modelAccess: "Model access",
    corpus: "Legal corpus",
    privacy: "Privacy & data",
    status: "Status",
    activity: "Activity",
  },
  theme: {
    switchToLight: "Switch to light theme",
    switchToDark: "Switch to dark theme",
  },
  modelAccess: {
    heading: "Model access",
    intro: "Who runs the AI, and what that means for your documents.",
    loading: "Loading your deployment settings…",
    error: "Could not read your deployment settings: {{error}}",
    tierChooser: {
      legend: "How does Pellarion reach a model?",
      availabilityBadge: "Not yet available",
      notYetFunctionalBanner:
        "Saved — but this option does not work yet. Bring your own key is the only one that works today.",
      desktopByok: {
        name: "Bring your own key",
        tagline: "Free — you pay the AI provider directly",
        description:
          "This computer talks to the AI provider you choose, using your key. Nothing but your question ever goes anywhere.",
      },
      serverManagedSingle: {
        name: "We run it for you",
        tagline: "Pay as you go, through Pellarion",
        description: "No provider signup. Pellarion passes your question along and bills you for it.",
      },
      serverManagedTeam: {
        name: "We run it for your firm",
        tagline: "Enterprise — contact us",
        description:
          "The AI runs inside your firm's own cloud, under your firm's own agreements. Set up with us; nothing to configure here.",
      },
    },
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
    noKeyOnDevice: {
      heading: "No provider key on this device",
      serverManagedSingle: {
        body: "In this tier, Pellarion's server holds the provider key and proxies your prompts — there is nothing to configure here, and no key ever reaches this desktop.",
      },
      serverManagedTeam: {
        body: "In this tier, inference runs inside your firm's own cloud tenant, under your firm's own agreements. The provider key is held server-side by that deployment — there is nothing to configure here, and no key ever reaches this desktop.",
      },
    },
    providerKey: {
      heading: "Provider keys",
      loading: "Loading key status…",
      error: "Could not read key status: {{error}}",
      status: {
        setKeychain: "In use — saved on this computer",
        setEnv: "In use — set outside Pellarion",
        notSet: "Not configured",
        unavailable: "This computer will not let Pellarion store a key",
      },
      sourceHintEnv:
        "This key was set outside Pellarion, on this computer, and takes priority. If you change a key here and nothing seems to happen, that is why.",
      sourceHintKeychain: "Saved in this computer's keychain.",
      inputLabel: "{{provider}} API key",
      inputPlaceholder: "Paste your API key",
      inputHint:
        "Your key is checked with the provider, then locked in this computer's keychain. It never leaves this machine and is never shown again.",
      save: "Save key",
      saving: "Verifying…",
      saved: "Key saved",
      saveFailed: "Couldn't save: {{error}}",
      remove: "Remove",
      removeConfirm: "Confirm removal?",
      removing: "Removing…",
    },
  },
  modelRoles: {
    heading: "Route each job",
    intro:
      "Pellarion does not use one model for everything. Choose the provider and model for each job — a cheap fast model fills a comparison grid, a stronger one drafts.",
    available: "Keys installed",
    modelNote:
      "Models are listed from your provider, so the list is whatever they offer right now. Providers retire models regularly — if a job stops working, pick a current one here. A dedicated deployment or fine-tune will not be listed; enter its id instead.",
    jobs: {
      conversation: "Answering questions in chat",
      extraction: "Filling a comparison grid",
      drafting: "Writing draft sections",
      reading: "Reading scanned documents",
      analysis: "Planning multi-step work",
      review: "Judging generated output",
    },
    unrouted: "Not set",
    providerFor: "Provider for {{job}}",
    chooseProvider: "Choose a provider…",
    modelFor: "Model for {{job}}",
    route: "Save",
    clear: "Clear",
    source: {
      providerDefault: "Not set",
    },
    modelPlaceholder: "Model id, exactly as the provider writes it",
    loadingModels: "Loading models…",
    chooseModel: "Choose a model…",
    customModel: "Enter an id instead…",
  },
  autoRoute: {
    heading: "Not sure which model?",
    intro:
      "Pick one model as the planner and it will choose for every job below, from what this provider offers right now. Nothing is saved until you press Save on a row.",
    plannerProvider: "Planner provider",
    plannerModel: "Planner model",
    intentLabel: "What matters most",
    intent: {
      powerful: "Best quality",
      balanced: "Balanced",
      budget: "Lowest cost",
    },
    suggest: "Suggest models",
    running: "Asking…",
    failed: "Could not ask that model: {{error}}",
    nothingUsable: "That model did not name any usable model. Try another planner, or choose each job yourself.",
    saveAll_one: "Save 1 job",
    saveAll_other: "Save all {{count}} jobs",
  },
  corpus: {
    heading: "Legal corpus",
    intro: "Which law Pellarion checks citations against. Separate from who runs your AI.",
    loading: "Loading your corpus settings…",
    error: "Could not read your corpus settings: {{error}}",
    independenceNote:
      "This is a separate choice from Model access: it does not depend on which tier runs your model, and no model tier depends on it. A BYOK user can still subscribe to the corpus; a Hosted firm can still bring its own data, or none at all.",
    unlockNote: {
      heading: "What this unlocks",
      body: "Today the citation validator checks a quote against your own documents; pointed at the corpus, it checks a citation against authority — whether the cited judgment exists, and whether the quoted holding matches the real one.",
    },
    modeChooser: {
      legend: "Where should citation verification look for authority?",
      availabilityBadge: "Not yet available",
      notYetFunctionalBanner:
        "Saved — but searching a law library does not work yet. Until it does, citations are checked against the documents in the matter.",
      pellarionCorpus: {
        name: "Pellarion corpus",
        tagline: "Curated & current — a separate subscription",
        description:
          "A curated, continuously updated corpus of Indian primary law: judgments plus statutes (BNS/BSA/BNSS and Acts). Priced for freshness, because stale law is confidently wrong.",
      },
      bringYourOwn: {
        name: "Bring your own",
        tagline: "Your firm's existing legal database",
        description:
          "Point Pellarion's tools at your firm's own legal database instead. No corpus fee — the corpus is convenience and currency, not lock-in.",
      },
      none: {
        name: "None",
        tagline: "Your documents only",
        description:
          "No law library. Pellarion still checks every quote against the documents in the matter — it just cannot check a case or a section against the law itself.",
      },
    },
    privacyNote: {
      pellarionCorpus: {
        headline: "The query reaches our servers. Your matter's documents do not.",
        body: "The law library is too large to keep on every computer, so the search runs on Pellarion's servers: choosing it sends what you searched for. Nothing from your documents is sent. That is the distinction to hold on to — a search is words you typed, not the file, so this choice does not change the promise that your documents stay on this computer.",
      },
      bringYourOwn: {
        headline:
          "Your firm's own legal database answers, not Pellarion's corpus. Your matter's documents are never sent.",
        body: "Citation checks go to your firm's own legal database instead of Pellarion's. Nothing from your documents is sent — the search needs the words you are looking for, not the file.",
      },
      none: {
        headline: "Nothing about citation checking leaves this device.",
        body: "With no corpus configured, citation verification runs only against the documents already in this matter — nothing about the search, and nothing from your documents, is sent anywhere.",
      },
    },
  },
  connectors: {
    heading: "Connect your own data",
    intro:
      "Point Pellarion at a source your firm already has — a document system, a precedent bank, a legal database — over MCP, the standard for this. It becomes something the AI can search when relevant.",
    notYetUsed:
      "You can add and check a connector now, but the AI cannot use one yet — that arrives with multi-step runs. Adding one today tells you whether it works, nothing more.",
    whereItGoes:
      "What a connector returns becomes part of the prompt. In BYOK that reaches your own provider and nobody else; on a server-managed tier it passes through our server with the rest of the prompt — kept at most 48 hours, never used for training.",
    suggested: "Known legal databases",
    suggestedNote:
      "Neither of these is Indian law — for Indian authority the Pellarion corpus above is the route. These are here for cross-border work, and each needs a key from the service itself, which we never see.",
    getKey: "Get a key",
    getKeyFor: "Get a key for {{name}}",
    add: "Add",
    addNamed: "Add {{name}}",
    nameLabel: "Name",
    namePlaceholder: "e.g. firm-dms",
    urlLabel: "Address",
    urlPlaceholder: "https://… — must be https, and not this machine",
    headerLabel: "Token header",
    headerPlaceholder: "Optional",
    loading: "Loading…",
    listFailed: "Could not read your connectors: {{error}}",
    empty: "No connectors yet. A firm with its own legal database can point Pellarion at it here.",
    required: "Ships with Pellarion",
    tokenSet: "Token saved",
    tokenUnavailable: "Cannot read the keychain",
    tokenFor: "Token for {{name}}",
    tokenForHeader: "Token for {{name}}, sent as {{header}}",
    tokenPlaceholder: "Token, if this source needs one",
    saveToken: "Save token",
    clearToken: "Clear token",
    showTools: "Check it",
    checking: "Checking…",
    remove: "Remove",
    checkFailed: "Could not reach it: {{error}}",
    noTools: "It answered, but offers no tools.",
    catalog: {
      courtlistener: {
        name: "CourtListener",
        jurisdiction: "United States",
        what: "Federal and state judgments, dockets and PACER filings, plus the Code of Federal Regulations. Needs a free CourtListener key.",
      },
      canlii: {
        name: "CanLII",
        jurisdiction: "Canada",
        what: "Canadian case law and legislation across every federal, provincial and territorial jurisdiction. Needs a CanLII API key.",
      },
    },
  },
  privacy: {
    heading: "Privacy & data",
    intro: "What leaves this computer, for the choices you have made — not a general policy.",
    loading: "Loading your privacy settings…",
    error: "Could not read your privacy settings: {{error}}",
    toModel: {
      heading: "Your documents and questions, going to the AI",
      lead: "This follows the choice you made under Model access:",
    },
    toCorpus: {
      heading: "Citation checks, going to a law library",
      lead: "This follows the choice you made under Legal corpus:",
    },
    events: {
      heading: "Syncing between your devices",
      headline: "Nothing is synced. There is nowhere for it to go yet.",
      body: "Pellarion has no account and no cloud storage, so nothing about your matters leaves this computer for us. When syncing does arrive it will send a record of what changed in a matter, not your files — and you will choose which matters. One thing to know now: that record of changes includes the text Pellarion read out of your documents and everything said in Chat. We would rather tell you that before it matters than after.",
    },
    onThisDevice: {
      heading: "Kept on this computer, whatever you choose above",
      database: "Your matters, their history and everything the AI has produced are stored on this computer.",
      fileAccess:
        "Pellarion reads only inside the folder you pick for a matter. The AI is never handed your filesystem.",
    },
    notYetAvailable: {
      heading: "Not available yet",
      body: "Exporting or deleting everything in one step is not built yet. Until it is, a matter can be removed one at a time from its own Settings tab.",
    },
  },
  status: {
    loading: "Checking…",
    heading: "Status",
    intro:
      "Whether Pellarion is working, and how much it is holding. Useful when something feels wrong, and when you report a problem.",
    storageHeading: "Your record on this computer",
    storageOk: "Readable",
    storageBroken: "Cannot be read",
    storageIntro: "Everything you have created lives here. Nothing is on our servers.",
    storageErrorIntro:
      "Pellarion could not read its own record. Nothing is lost — the history it is built from is a separate, append-only file — but the app will behave oddly until this is resolved. The detail below is for a bug report:",
    counts: {
      matters: "Matters",
      documents: "Documents attached",
      drafts: "Drafts",
      tables: "Comparison tables",
      workflows: "Playbooks",
      events: "Things that have happened",
    },
    eventsHint:
      "Every action is recorded permanently and in order. This number only ever goes up — that is what lets a matter be replayed exactly as it happened.",
    aiHeading: "AI",
    aiReady: "Ready",
    aiNotReady: "Not ready",
    aiIntro: "Whether this computer can reach a model right now.",
    aiNotReadyBody: "Nothing can be drafted, extracted or checked until this is resolved.",
    tierLabel: "How the AI is reached",
    providerLabel: "Provider",
    modelLabel: "Model",
    keyLabel: "Key on this computer",
    noneSelected: "Not chosen yet",
    keyPresent: "Present",
    keyAbsent: "Not set",
    versionLabel: "Version",
    updateHeading: "Updates",
    updateIntro: "The app checks for itself when it starts and once a day. This asks now.",
    checkNow: "Check for updates",
    checking: "Checking…",
    upToDate: "You are on the newest version.",
    updateAvailable: "Version {{version}} is available.",
    updateCanInstall: "Verified. It can install itself and restart.",
    updateCannotVerify:
      "Found by the plain check only — this copy could not verify the new version's signature, so it cannot install it. Download it and install by hand.",
    updateFailed: "Could not check: {{error}}",
    logs: {
      heading: "Diagnostics",
      body: "Pellarion keeps a plain-text log of what it did — errors, which model answered, how long things took. It records identifiers, never your documents, and file paths are stripped before anything is written.",
      action: "Show log files",
      note: "Nothing is sent anywhere. If we ask for a log, you open the folder, read the file, and send it yourself.",
      failed: "Could not open the log folder: {{error}}",
    },
  },
  activity: {
    loading: "Loading activity…",
    error: "Could not load activity: {{error}}",
    heading: "Activity",
    intro:
      "What Pellarion has recorded, newest first. It shows that something happened and when — never what was in it, so nothing confidential is repeated here.",
    empty: "Nothing has happened yet.",
    openMatter: "Open matter",
    kind: {
      matterCreated: "Matter opened",
      matterEdited: "Matter details changed",
      matterClosed: "Matter closed",
      matterReopened: "Matter reopened",
      matterDeleted: "Matter removed",
      folderTrusted: "Folder chosen for this matter",
      documentAttached: "Document attached",
      documentRead: "Document read",
      documentDetached: "Document detached",
      draftCreated: "Draft started",
      draftDeleted: "Draft discarded",
      sectionAdded: "Section added",
      sectionEdited: "Section changed",
      sectionRemoved: "Section removed",
      sectionStarted: "Section queued for drafting",
      sectionDrafted: "Section drafted",
      sectionFilledIn: "Section filled in",
      sectionFailed: "Section could not be drafted",
      chatTurn: "Chat message",
      unknown: "Something happened",
    },
  },
};
