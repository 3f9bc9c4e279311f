import { useTranslation } from "react-i18next";
import { errorText } from "../../lib/error-text";
import { useMatterDocuments } from "../documents/api";
import { useChatScope, useSetChatScope } from "./api";
import { ComposerPopover } from "./composer-popover";
import { scopeCount, toggledScope, unselectableReason } from "./scope";

// Which of the matter's documents the model reads with each question.
export function ChatScopePicker({ matterId }: { matterId: string }) {
  const { t } = useTranslation("chat");
  const documents = useMatterDocuments(matterId);
  const scope = useChatScope(matterId);
  const setScope = useSetChatScope(matterId);
  const listed = documents.data ?? [];
  const ids = scope.data?.documentIds ?? [];

  let content;
  if (documents.isPending) {
    content = <p className="text-center text-sm text-ink-2">{t("scope.loading")}</p>;
  } else if (documents.isError) {
    content = (
      <p role="alert" className="text-sm text-error">
        {t("scope.error", { error: errorText(documents.error, "") })}
      </p>
    );
  } else if (listed.length === 0) {
    content = <p className="text-sm text-ink-2">{t("scope.empty")}</p>;
  } else {
    content = (
      <ul className="flex max-h-72 flex-col gap-2 overflow-y-auto">
        {listed.map((document) => {
          const reason = unselectableReason(document);
          const selectable = reason === undefined;
          // While the scope saves, the boxes refuse a toggle but keep the
          // focus (a disabled box would drop it to the page): marked
          // disabled, the toggle undone.
          return (
            <li key={document.id}>
              <label className="flex items-start gap-2">
                <input
                  type="checkbox"
                  className="checkbox checkbox-sm mt-0.5 aria-disabled:cursor-not-allowed aria-disabled:opacity-20"
                  checked={selectable && ids.includes(document.id)}
                  disabled={!selectable}
                  aria-disabled={selectable && setScope.isPending ? true : undefined}
                  onChange={(event) => {
                    if (setScope.isPending) return;
                    setScope.mutate(toggledScope(ids, document.id, event.target.checked));
                  }}
                />
                <span className="flex min-w-0 flex-col">
                  <span className={`truncate text-sm ${selectable ? "" : "text-ink-3"}`}>{document.title}</span>
                  {reason && <span className="text-xs text-ink-3">{t(`scope.reason.${reason}`)}</span>}
                </span>
              </label>
            </li>
          );
        })}
      </ul>
    );
  }

  return (
    <ComposerPopover
      trigger={t("scope.summary", { count: scopeCount(listed, ids), total: listed.length })}
      triggerAriaLabel={t("scope.triggerAriaLabel")}
      heading={t("scope.heading")}
      explainer={t("scope.explainer")}
    >
      {() => content}
    </ComposerPopover>
  );
}
