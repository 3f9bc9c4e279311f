export default {
  list: {
    heading: "Documents",
    subheading:
      "Point Pellarion at the folder that holds this matter's files. It reads only inside that folder, and only the files you attach.",
    loading: "Loading documents…",
    error: "Could not load documents. {{error}}",
    empty: "No files in this folder yet.",
    noFolder: {
      title: "No folder chosen yet",
      body: "Pick the folder on disk that holds this matter's documents. Pellarion only reads files inside it.",
      chooseButton: "Choose folder",
    },
    trustedRootLabel: "Trusted folder",
    fileMeta: "{{kind}} · {{size}}",
    folder: {
      heading: "Files in folder",
    },
    attached: {
      heading: "Attached documents",
      empty: "No documents attached yet. Attach a PDF or DOCX from the folder below to make it part of this matter.",
      meta: "{{kind}} · {{size}} · Attached {{date}}",
    },
    attach: {
      button: "Attach",
      attachedBadge: "Attached",
      unattachableTooltip: "Only PDF and DOCX files can be attached",
    },
    detach: {
      button: "Detach",
      ariaLabel: "Detach {{title}}",
      modal: {
        heading: "Detach this document?",
        body: "“{{title}}” will be removed from this matter's record.",
        fileSafeNote:
          "This does not delete the file from your folder. The file stays on disk, keeps showing in the folder listing, and you can attach it again at any time.",
        cancel: "Cancel",
        confirm: "Detach",
      },
    },
    attachAll: {
      button_one: "Attach all ({{count}})",
      button_other: "Attach all ({{count}})",
      prompt: {
        heading: "Attach these files?",
        body_one: "Found {{count}} PDF or DOCX file in this folder. Attach it to this matter?",
        body_other: "Found {{count}} PDF and DOCX files in this folder. Attach them to this matter?",
        dismiss: "Not now",
        confirm: "Attach all",
      },
      partialFailure_one: "Could not attach 1 file: {{files}}",
      partialFailure_other: "Could not attach {{count}} files: {{files}}",
    },
  },
  viewer: {
    loading: "Loading document…",
    error: "Could not load document. {{error}}",
    backLink: "Documents",
    switchAriaLabel: "Switch document",
    pagesAriaLabel: "Document pages",
    pageIndicator: "Page {{page}} of {{total}}",
    zoomInAriaLabel: "Zoom in",
    zoomOutAriaLabel: "Zoom out",
    renderError: "Could not display this document. {{error}}",
    pictureTooLarge: "A picture on this page is too large to show here. Open the file in another program to see it.",
    search: {
      placeholder: "Find in document…",
      ariaLabel: "Find in document",
      count: "{{current}} of {{total}}",
      none: "No matches",
      nextAriaLabel: "Next match",
      previousAriaLabel: "Previous match",
      clearAriaLabel: "Clear search",
    },
    citationsHeading: "Citations in this document",
    noCitations: "No citations anchored to this document yet.",
    scanned: {
      title: "Scanned — no text layer",
      body: "This document is a scan. It is filed in the matter and viewable, but it has no text: it is not searchable, not citable, and the AI cannot read it.",
      read: "Read this scan",
      reading: "Reading…",
      caveat: "A model reads the pages. Quotes from it are marked as read from a scan, not from the file's own text.",
    },
    failed: {
      title: "Could not be processed",
    },
    processing: {
      title: "Processing…",
      body: "Reading this document's text. This runs on your machine and takes a moment — the page updates on its own when it's done.",
    },
    extractionPending: {
      kindLabel: "Kind",
      sizeLabel: "Size",
      attachedAtLabel: "Attached",
      sourcePathLabel: "Source path",
      citationsNote: "Citations arrive once this document is processed.",
    },
  },
};
