import { X } from "lucide-react";
import type { VerificationStatus } from "../../lib/ipc";

// The look of a chip by verdict: found words in the primary colour (dashed
// when read from a scan), unfound ones in the error colour, unchecked muted.
const verdictClass: Record<VerificationStatus, string> = {
  verified: "text-primary bg-primary/5 border-solid border-primary/30 dark:bg-primary/15 dark:border-primary/40",
  "verified-from-ocr":
    "text-primary bg-primary/5 border-dashed border-primary/50 dark:bg-primary/15 dark:border-primary/60",
  "not-found": "text-error bg-error/5 border-solid border-error/40 dark:bg-error/15 dark:border-error/50",
  pending: "text-ink-2 bg-base-content/5 border-solid border-base-content/20",
};

const hoverClass: Record<VerificationStatus, string> = {
  verified: "hover:bg-primary/10",
  "verified-from-ocr": "hover:bg-primary/10",
  "not-found": "hover:bg-error/10",
  pending: "hover:bg-base-content/10",
};

// A citation's number, "[n]", coloured by whether its quote was found in the
// cited document. Shared by the chat, the review screen and the comparison
// grid. With `onOpen` it is a button that opens the cited passage (without
// selecting the grid cell around it); without, an inert mark, since a button
// that opens nothing would promise keyboard and screen-reader users an action.
// The themes give the error and primary colours one value, so a quote that was
// not found also carries a cross after its number: the verdict shows without
// colour.
export function CitationChip({
  number,
  verdict = "pending",
  label,
  title,
  onOpen,
}: {
  number: number;
  verdict?: VerificationStatus;
  // The accessible name.
  label: string;
  // The tooltip; the accessible name when absent.
  title?: string;
  onOpen?: () => void;
}) {
  const className = `pn-citation-chip inline-flex shrink-0 items-center gap-px rounded border px-1 font-record text-[11px] leading-4 ${verdictClass[verdict]}`;
  const content = (
    <>
      [{number}]
      {verdict === "not-found" && (
        <X aria-hidden="true" strokeWidth={3} className="size-2.5" data-testid="not-found-mark" />
      )}
    </>
  );
  if (!onOpen) {
    return (
      <span className={className} role="img" aria-label={label} title={title ?? label} data-verification={verdict}>
        {content}
      </span>
    );
  }
  return (
    <button
      type="button"
      className={`${className} cursor-pointer transition-colors duration-150 ${hoverClass[verdict]}`}
      aria-label={label}
      title={title ?? label}
      data-verification={verdict}
      onClick={(event) => {
        event.stopPropagation();
        onOpen();
      }}
    >
      {content}
    </button>
  );
}
