import { useNavigate } from "@tanstack/react-router";
import { AlertTriangle } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { ChatMessage } from "../../lib/ipc";
import { ChatMarkdown } from "./chat-markdown";
import { CitationChip } from "../../components/ui/citation-chip";
import { failureReason } from "./failure-reason";

// One turn of the thread: the user's as a plain bubble on the right, the
// answer's as Markdown on the left with its citation chips once it is
// finished. A failed answer keeps the text it had and says, under it, that it
// stopped and what the lawyer can do about it.
export function ChatMessageView({
  message,
  matterId,
  displayText,
  streaming = false,
}: {
  message: ChatMessage;
  matterId: string;
  displayText?: string;
  streaming?: boolean;
}) {
  const { t } = useTranslation("common");
  const navigate = useNavigate();
  const text = displayText ?? message.content;

  if (message.role === "user") {
    return (
      <div className="flex justify-end" data-testid="chat-message" data-role="user">
        <div className="max-w-[42rem] whitespace-pre-wrap rounded-box bg-primary/10 px-4 py-2">{text}</div>
      </div>
    );
  }
  return (
    <div className="flex justify-start" data-testid="chat-message" data-role="assistant">
      <div className="flex max-w-[42rem] flex-col gap-2 rounded-box border border-line bg-base-200/40 px-4 py-3">
        {text !== "" && <ChatMarkdown text={text} />}
        {message.status === "failed" && <FailedTurnNotice error={message.error} />}
        {streaming && <span aria-hidden="true" className="h-3 w-1.5 animate-pulse rounded-sm bg-ink-3" />}
        {!streaming && message.citations.length > 0 && (
          <div className="flex flex-wrap gap-1 border-t border-line pt-2" data-testid="citation-chips">
            {message.citations.map(({ citation, verification }, index) => {
              const label = t(`citation.verdict.${verification}`, { label: citation.label });
              const documentId = citation.documentId;
              return (
                <CitationChip
                  key={index}
                  number={citation.number}
                  verdict={verification}
                  label={label}
                  onOpen={
                    documentId === undefined
                      ? undefined
                      : () =>
                          void navigate({
                            to: "/matters/$matterId/documents/$documentId",
                            params: { matterId, documentId },
                            search: citation.span === undefined ? {} : { quote: citation.span },
                          })
                  }
                />
              );
            })}
          </div>
        )}
      </div>
    </div>
  );
}

function FailedTurnNotice({ error }: { error: string | undefined }) {
  const { t } = useTranslation("chat");
  return (
    <div className="flex flex-col gap-1 text-sm" data-testid="chat-failure">
      <p className="flex items-start gap-2 font-medium text-error">
        <AlertTriangle aria-hidden="true" className="mt-0.5 size-4 shrink-0" />
        {t("failed.heading")}
      </p>
      <p className="text-ink-2">{t(`failed.reason.${failureReason(error)}`)}</p>
      {error && (
        <details className="text-xs text-ink-3">
          <summary className="cursor-pointer">{t("failed.details")}</summary>
          <p className="mt-1 font-record break-words">{error}</p>
        </details>
      )}
    </div>
  );
}
