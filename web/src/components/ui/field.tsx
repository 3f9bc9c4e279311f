import type { ReactNode } from "react";

// An id from the label when the caller gives none: "field-matter-title".
export function fieldId(prefix: "field" | "select", label: string, id?: string): string {
  return id ?? `${prefix}-${label.replace(/\s+/g, "-").toLowerCase()}`;
}

// The label, the control and, below it, the error text or else the hint.
export function Field({
  id,
  label,
  required,
  error,
  hint,
  children,
}: {
  id: string;
  label: string;
  required?: boolean;
  error?: string;
  hint?: string;
  children: ReactNode;
}) {
  const note = error ?? hint;
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="font-record text-xs uppercase tracking-wide text-ink-2">
        {label}
        {required && <span className="ml-0.5 text-error">*</span>}
      </label>
      {children}
      {note !== undefined && (
        <p id={`${id}-note`} className={`text-xs ${error !== undefined ? "text-error" : "text-ink-2"}`}>
          {note}
        </p>
      )}
    </div>
  );
}
