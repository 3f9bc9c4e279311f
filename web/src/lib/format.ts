import { format, formatDistanceToNow } from "date-fns";

// Dates and sizes as every screen writes them.

export function formatDate(value: string | Date): string {
  return format(new Date(value), "d MMM yyyy");
}

export function formatDateTime(value: string | Date): string {
  return format(new Date(value), "d MMM yyyy, HH:mm");
}

export function formatRelative(value: string | Date): string {
  return formatDistanceToNow(new Date(value), { addSuffix: true });
}

const sizeUnits = ["KB", "MB", "GB", "TB"] as const;

export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < sizeUnits.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value.toFixed(1)} ${sizeUnits[unit]}`;
}
