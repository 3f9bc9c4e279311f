import type { ReactNode } from "react";

export function Card({ className = "", children }: { className?: string; children: ReactNode }) {
  return <div className={`card border border-line bg-base-100 ${className}`.trim()}>{children}</div>;
}

export function CardTitle({ children }: { children: ReactNode }) {
  return <h2 className="card-title font-doc text-lg">{children}</h2>;
}

export function CardBody({ className = "", children }: { className?: string; children: ReactNode }) {
  return <div className={`card-body ${className}`.trim()}>{children}</div>;
}
