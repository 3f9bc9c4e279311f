import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { fillBlank, splitLawyerBlanks } from "./lawyer-blanks";

// A drafted section's text with each blank the model left for the lawyer
// shown as a button that opens an input in place. An answer replaces that
// one marker and the whole text is saved; the other blanks stay.
export function FillableText({
  text,
  disabled,
  onSave,
}: {
  text: string;
  disabled: boolean;
  onSave: (text: string) => void;
}) {
  return (
    <p className="whitespace-pre-wrap font-doc leading-relaxed">
      {splitLawyerBlanks(text).map((piece, index) =>
        piece.kind === "text" ? (
          <span key={index}>{piece.text}</span>
        ) : (
          <FillBlank
            key={index}
            question={piece.question}
            disabled={disabled}
            onAnswer={(answer) => onSave(fillBlank(text, piece.start, piece.end, answer))}
          />
        ),
      )}
    </p>
  );
}

function FillBlank({
  question,
  disabled,
  onAnswer,
}: {
  question: string;
  disabled: boolean;
  onAnswer: (answer: string) => void;
}) {
  const { t } = useTranslation("drafting");
  const [open, setOpen] = useState(false);
  const [answer, setAnswer] = useState("");
  // Enter closes the input, and the blur that follows must not answer twice.
  const closed = useRef(false);
  const label = question === "" ? t("fill.unlabelled") : question;

  const commit = () => {
    if (closed.current) return;
    closed.current = true;
    const trimmed = answer.trim();
    setOpen(false);
    setAnswer("");
    if (trimmed !== "") onAnswer(trimmed);
  };

  if (open) {
    return (
      <input
        autoFocus
        className="input input-xs inline-block w-56 align-baseline"
        aria-label={label}
        placeholder={label}
        value={answer}
        onChange={(event) => setAnswer(event.target.value)}
        onBlur={commit}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            commit();
          } else if (event.key === "Escape") {
            // Only the input closes, not a dialog around it.
            event.stopPropagation();
            closed.current = true;
            setAnswer("");
            setOpen(false);
          }
        }}
      />
    );
  }
  return (
    <button
      type="button"
      className="mx-0.5 rounded border border-dashed border-warning px-1 font-sans text-sm text-warning disabled:opacity-50"
      title={label}
      disabled={disabled}
      onClick={() => {
        closed.current = false;
        setOpen(true);
      }}
    >
      {label}
    </button>
  );
}
