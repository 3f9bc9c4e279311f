import type { VerificationStatus } from "../../lib/ipc";

const verdictClass: Record<VerificationStatus, string> = {
  verified: "border-primary bg-primary/10 text-primary",
  "verified-from-ocr": "border-dashed border-primary bg-primary/10 text-primary",
  "not-found": "border-error bg-error/10 text-error",
  pending: "border-line bg-base-200 text-ink-2",
};

// A citation's number, "[n]", in the look of its verdict. With `onOpen` it
// is a button that opens the cited passage; without, an inert mark.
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
  const className = `inline-flex shrink-0 items-center rounded border px-1 font-record text-xs leading-5 ${verdictClass[verdict]}`;
  if (!onOpen) {
    return (
      <span className={className} role="img" aria-label={label} title={title ?? label}>
        [{number}]
      </span>
    );
  }
  return (
    <button
      type="button"
      className={`${className} cursor-pointer hover:underline`}
      aria-label={label}
      title={title ?? label}
      onClick={(event) => {
        event.stopPropagation();
        onOpen();
      }}
    >
      [{number}]
    </button>
  );
}
