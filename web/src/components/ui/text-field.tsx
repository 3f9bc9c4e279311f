import type { InputHTMLAttributes } from "react";
import { Field, fieldId } from "./field";

export interface TextFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "size"> {
  label: string;
  error?: string;
  hint?: string;
}

export function TextField({ label, error, hint, required, id, className = "", ...rest }: TextFieldProps) {
  const inputId = fieldId("field", label, id);
  const hasNote = error !== undefined || hint !== undefined;
  return (
    <Field id={inputId} label={label} required={required} error={error} hint={hint}>
      <input
        id={inputId}
        required={required}
        aria-invalid={error !== undefined || undefined}
        aria-describedby={hasNote ? `${inputId}-note` : undefined}
        className={`input input-sm w-full ${error !== undefined ? "input-error" : ""} ${className}`.trim()}
        {...rest}
      />
    </Field>
  );
}
