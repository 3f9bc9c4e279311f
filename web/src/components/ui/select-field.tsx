import type { SelectHTMLAttributes } from "react";
import { Field, fieldId } from "./field";

export interface SelectFieldProps extends Omit<SelectHTMLAttributes<HTMLSelectElement>, "size"> {
  label: string;
  error?: string;
  hint?: string;
}

export function SelectField({ label, error, hint, required, id, className = "", children, ...rest }: SelectFieldProps) {
  const selectId = fieldId("select", label, id);
  const hasNote = error !== undefined || hint !== undefined;
  return (
    <Field id={selectId} label={label} required={required} error={error} hint={hint}>
      <select
        id={selectId}
        required={required}
        aria-invalid={error !== undefined || undefined}
        aria-describedby={hasNote ? `${selectId}-note` : undefined}
        className={`select select-sm w-full ${error !== undefined ? "select-error" : ""} ${className}`.trim()}
        {...rest}
      >
        {children}
      </select>
    </Field>
  );
}
