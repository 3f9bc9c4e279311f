import { formatDate, formatRelative } from "./format";

// A stored time as the matter screens show it; a time that cannot be read
// shows nothing rather than breaking the screen.
function readable(value: string | undefined): value is string {
  return value !== undefined && !Number.isNaN(new Date(value).getTime());
}

export function dayOf(value: string | undefined): string {
  return readable(value) ? formatDate(value) : "";
}

export function agoOf(value: string | undefined): string {
  return readable(value) ? formatRelative(value) : "";
}
