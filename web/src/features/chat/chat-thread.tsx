import { useVirtualizer } from "@tanstack/react-virtual";
import { useLayoutEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import type { ChatMessage } from "../../lib/ipc";
import { ChatMessageView } from "./chat-message-view";

type Row = { kind: "message"; message: ChatMessage } | { kind: "streaming"; text: string } | { kind: "waiting" };

// The turns, then the reply being written (or the dots while it has not
// started). Long threads draw only the turns near the view. The thread opens
// at its newest turn; after that it never moves by itself when turns arrive
// or an answer grows, since the lawyer may be reading further up.
const footSlack = 24;

export function ChatThread({
  matterId,
  messages,
  streamingText,
  waiting,
}: {
  matterId: string;
  messages: ChatMessage[];
  streamingText: string | undefined;
  waiting: boolean;
}) {
  const { t } = useTranslation("chat");
  const scroller = useRef<HTMLDivElement>(null);
  const atFoot = useRef(true);
  const rows: Row[] = messages.map((message) => ({ kind: "message", message }));
  if (streamingText !== undefined) rows.push({ kind: "streaming", text: streamingText });
  else if (waiting) rows.push({ kind: "waiting" });

  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => 96,
    overscan: 6,
    getItemKey: (index) => {
      const row = rows[index];
      return row.kind === "message" ? row.message.id : row.kind;
    },
  });

  // Turns measured after the first draw still change the thread's height, so
  // the foot is kept in view until the reader scrolls away or a turn starts.
  const totalSize = virtualizer.getTotalSize();
  const openedWith = useRef<number | null>(null);
  useLayoutEffect(() => {
    const area = scroller.current;
    if (!area || messages.length === 0) return;
    openedWith.current ??= messages.length;
    const unchanged = messages.length === openedWith.current && streamingText === undefined && !waiting;
    if (unchanged && atFoot.current) area.scrollTop = area.scrollHeight;
  }, [totalSize, messages.length, streamingText, waiting]);

  return (
    <div
      ref={scroller}
      className="min-h-40 flex-1 overflow-y-auto px-6"
      data-testid="chat-thread"
      onScroll={(event) => {
        const area = event.currentTarget;
        atFoot.current = area.scrollHeight - area.scrollTop - area.clientHeight <= footSlack;
      }}
    >
      <div className="relative w-full" style={{ height: totalSize }}>
        {virtualizer.getVirtualItems().map((item) => {
          const row = rows[item.index];
          return (
            <div
              key={item.key}
              data-index={item.index}
              ref={virtualizer.measureElement}
              className="absolute left-0 top-0 w-full py-2"
              style={{ transform: `translateY(${item.start}px)` }}
            >
              {row.kind === "message" && <ChatMessageView message={row.message} matterId={matterId} />}
              {row.kind === "streaming" && (
                <ChatMessageView message={placeholder(matterId)} matterId={matterId} displayText={row.text} streaming />
              )}
              {row.kind === "waiting" && (
                <div className="flex justify-start">
                  <div
                    role="status"
                    aria-label={t("thread.waitingAriaLabel")}
                    className="rounded-box border border-line bg-base-200/40 px-4 py-3"
                  >
                    <span className="loading loading-dots loading-sm" aria-hidden="true" />
                  </div>
                </div>
              )}
            </div>
          );
        })}
      </div>
    </div>
  );
}

// The answer being written, before it is stored.
function placeholder(matterId: string): ChatMessage {
  return {
    id: "streaming",
    matterId,
    role: "assistant",
    content: "",
    status: "completed",
    citations: [],
    createdAt: "",
  };
}
