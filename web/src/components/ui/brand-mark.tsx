// The brand mark: a paragraph sign in the text colour over a bar in the accent.
export function BrandMark({ size = 20 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 64 64" aria-hidden="true" focusable="false">
      <path fill="currentColor" d="M27 8h25v5h-5v35h-5V13h-5v35h-5V31a11.5 11.5 0 0 1 0-23z" />
      <rect className="fill-primary" x="12" y="52" width="40" height="5" rx="2.5" />
    </svg>
  );
}
