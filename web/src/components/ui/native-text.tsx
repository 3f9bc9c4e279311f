import { Fragment } from "react";

export type TextPiece = { code: boolean; text: string };

// Native messages mark names with backquotes ("`Memo.pdf` was not found in
// the trusted folder"). A pair of backquotes around text on one line is such
// a mark; a backquote without its pair is kept as it stands.
export function codeMarks(text: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  let from = 0;
  for (const match of text.matchAll(/`([^`\n]+)`/g)) {
    if (match.index > from) pieces.push({ code: false, text: text.slice(from, match.index) });
    pieces.push({ code: true, text: match[1] });
    from = match.index + match[0].length;
  }
  if (from < text.length) pieces.push({ code: false, text: text.slice(from) });
  return pieces;
}

// A text from the native side, with its marked names set in the record face
// instead of between backquotes.
export function NativeText({ text }: { text: string }) {
  return (
    <>
      {codeMarks(text).map((piece, index) =>
        piece.code ? (
          <code key={index} className="rounded-selector bg-base-content/10 px-1 font-record text-[0.95em]">
            {piece.text}
          </code>
        ) : (
          <Fragment key={index}>{piece.text}</Fragment>
        ),
      )}
    </>
  );
}
