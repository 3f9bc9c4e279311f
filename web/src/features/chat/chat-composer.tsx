import { Send } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { Kbd } from "../../components/ui/kbd";
import { focusIfNowhere } from "../../lib/use-landing-focus";

// The message box: Enter sends, Shift+Enter starts a new line. A failed send
// keeps the text (its error is already shown as a toast).
export function ChatComposer({
  onSend,
  disabled = false,
}: {
  onSend: (text: string) => Promise<unknown>;
  disabled?: boolean;
}) {
  const { t } = useTranslation("chat");
  const [text, setText] = useState("");
  const box = useRef<HTMLTextAreaElement>(null);
  const wasDisabled = useRef(disabled);

  // Disabled while a message is out, the box drops the focus to the page;
  // when the reply has ended it takes the focus back, unless the user has
  // put it somewhere else meanwhile.
  useEffect(() => {
    const reopened = wasDisabled.current && !disabled;
    wasDisabled.current = disabled;
    if (reopened) focusIfNowhere(box.current);
  }, [disabled]);

  const send = async () => {
    if (disabled || text.trim() === "") return;
    try {
      await onSend(text);
      setText("");
    } catch {
      // The text stays for another try.
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    void send();
  };

  return (
    <div className="flex flex-col gap-1">
      <div className="flex items-end gap-2">
        <textarea
          ref={box}
          rows={2}
          className="textarea textarea-bordered flex-1 resize-none"
          placeholder={t("composer.placeholder")}
          value={text}
          disabled={disabled}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onKeyDown}
        />
        <button
          type="button"
          className="btn btn-square btn-primary"
          aria-label={t("composer.sendButtonAriaLabel")}
          disabled={disabled}
          onClick={() => void send()}
        >
          <Send aria-hidden="true" className="size-5" />
        </button>
      </div>
      <p className="flex items-center gap-1 text-[11px] text-ink-3">
        <Kbd>Enter</Kbd> {t("composer.hint.enterAction")} · <Kbd>Shift Enter</Kbd> {t("composer.hint.shiftEnterAction")}
      </p>
    </div>
  );
}
