import type { VerificationStatus } from "../../lib/ipc";

// The look of a chip by verdict: found words in the primary colour (dashed
// when read from a scan), unfound ones in the error colour, unchecked muted.
const verdictClass: Record<VerificationStatus, string> = {
  verified:
    "text-primary bg-primary/5 border-solid border-primary/30 hover:bg-primary/10 dark:bg-primary/15 dark:border-primary/40",
  "verified-from-ocr":
    "text-primary bg-primary/5 border-dashed border-primary/50 hover:bg-primary/10 dark:bg-primary/15 dark:border-primary/60",
  "not-found":
    "text-error bg-error/5 border-solid border-error/40 hover:bg-error/10 dark:bg-error/15 dark:border-error/50",
  pending: "text-ink-2 bg-base-content/5 border-solid border-base-content/20 hover:bg-base-content/10",
};

// A numbered citation, coloured by whether its quote was found in the cited
// document. Shared by the chat, the review screen and the comparison grid.
export function CitationChip({
  number,
  verification = "pending",
  ariaLabel,
  onClick,
}: {
  number: number;
  verification?: VerificationStatus;
  ariaLabel: string;
  onClick?: () => void;
}) {
  return (
    <button
      type="button"
      aria-label={ariaLabel}
      title={ariaLabel}
      data-verification={verification}
      onClick={onClick}
      className={`pn-citation-chip inline-flex cursor-pointer items-center rounded border px-1 font-record text-[11px] leading-4 transition-colors duration-150 focus-visible:outline-2 focus-visible:outline-primary ${verdictClass[verification]}`}
    >
      [{number}]
    </button>
  );
}
