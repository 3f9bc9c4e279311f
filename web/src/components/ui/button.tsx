import type { ComponentPropsWithRef } from "react";

export type ButtonVariant = "primary" | "ghost" | "outline" | "neutral";
export type ButtonSize = "sm" | "md" | "lg";

const variantClass: Record<ButtonVariant, string> = {
  primary: "btn-primary",
  ghost: "btn-ghost",
  outline: "btn-outline",
  neutral: "btn-neutral",
};

const sizeClass: Record<ButtonSize, string> = { sm: "btn-sm", md: "", lg: "btn-lg" };

export interface ButtonProps extends Omit<ComponentPropsWithRef<"button">, "type"> {
  // "submit" only for the one button that sends its form (Enter does too).
  type?: "button" | "submit";
  variant?: ButtonVariant;
  size?: ButtonSize;
  // Shows a spinner and takes no clicks while a change runs.
  loading?: boolean;
}

// A button that never submits a form by accident: its type is "button"
// unless the caller makes it the form's submit button.
export function Button({
  type = "button",
  variant = "primary",
  size = "md",
  loading = false,
  disabled,
  className = "",
  children,
  ...rest
}: ButtonProps) {
  return (
    <button
      type={type}
      className={`btn ${variantClass[variant]} ${sizeClass[size]} ${className}`.trim()}
      disabled={disabled || loading}
      aria-busy={loading || undefined}
      {...rest}
    >
      {loading && <span className="loading loading-spinner loading-xs" aria-hidden="true" />}
      {children}
    </button>
  );
}
