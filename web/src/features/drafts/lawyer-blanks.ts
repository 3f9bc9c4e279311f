// A drafted text cut into what stays as written and the blanks the model
// left for the lawyer: "[LAWYER TO CONFIRM: question]", any letter case, the
// colon required.
export type TextPiece =
  { kind: "text"; text: string } | { kind: "blank"; question: string; start: number; end: number };

const marker = /\[lawyer to confirm:\s*([^\]]*)\]/gi;

export function splitLawyerBlanks(text: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  let last = 0;
  for (const match of text.matchAll(marker)) {
    const start = match.index ?? 0;
    if (start > last) pieces.push({ kind: "text", text: text.slice(last, start) });
    const end = start + match[0].length;
    pieces.push({ kind: "blank", question: (match[1] ?? "").trim(), start, end });
    last = end;
  }
  if (last < text.length) pieces.push({ kind: "text", text: text.slice(last) });
  return pieces;
}

// The text with the blank at [start, end) replaced by the answer.
export function fillBlank(text: string, start: number, end: number, answer: string): string {
  return text.slice(0, start) + answer + text.slice(end);
}
