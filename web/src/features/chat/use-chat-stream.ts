import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { showChangeFailure } from "../../components/ui/change-failure";
import { useWebviewEvents, type ChatMessage, type EventHandler } from "../../lib/ipc";
import { queryKeys } from "../../lib/query/keys";

export type ReplyOutcome =
  { kind: "completed"; message: ChatMessage } | { kind: "failed"; message: ChatMessage; error: string };

export interface ChatStream {
  // The reply text received so far; undefined before the first token.
  streamingText: string | undefined;
  isStreaming: boolean;
  // From the send's answer until that reply has completed or failed.
  isBusy: boolean;
  beginTurn: (messageId: string) => void;
}

// Follows the replies of one matter's chat through the three chat events.
// The native side starts a reply before the send answers with its id, so an
// end that comes first is kept until beginTurn asks for it; tokens that come
// first are dropped (the end carries the whole reply anyway).
export function useChatStream(matterId: string): ChatStream {
  const client = useQueryClient();
  const [streamingText, setStreamingText] = useState<string>();
  const [busy, setBusy] = useState(false);
  // Read by event handlers between renders, so kept outside React's state.
  const current = useRef<string | undefined>(undefined);
  const early = useRef(new Map<string, ReplyOutcome>());

  useEffect(() => {
    current.current = undefined;
    early.current = new Map();
    setStreamingText(undefined);
    setBusy(false);
  }, [matterId]);

  const finish = useCallback(
    (outcome: ReplyOutcome) => {
      const key = queryKeys.chatThread(matterId);
      client.setQueryData<ChatMessage[]>(key, (thread) => [...(thread ?? []), outcome.message]);
      void client.invalidateQueries({ queryKey: key });
      // A reply that fails is the end of a failed send, toasted as every
      // failed change is: the native text as it came. The turn's bubble says
      // what a lawyer can do about it.
      if (outcome.kind === "failed") showChangeFailure(outcome.error);
      current.current = undefined;
      setStreamingText(undefined);
      setBusy(false);
    },
    [client, matterId],
  );

  const ended = (outcome: ReplyOutcome) => {
    if (outcome.message.id !== current.current) {
      early.current.set(outcome.message.id, outcome);
      return;
    }
    finish(outcome);
  };

  const onToken: EventHandler<"chat-token"> = (payload) => {
    if (payload.matterId !== matterId || payload.messageId !== current.current) return;
    setStreamingText((text) => (text ?? "") + payload.token);
  };
  const onCompleted: EventHandler<"chat-completed"> = (payload) => {
    if (payload.matterId === matterId) ended({ kind: "completed", message: payload.message });
  };
  const onFailed: EventHandler<"chat-failed"> = (payload) => {
    if (payload.matterId === matterId) ended({ kind: "failed", message: payload.message, error: payload.error });
  };
  useWebviewEvents(matterId, [
    ["chat-token", onToken],
    ["chat-completed", onCompleted],
    ["chat-failed", onFailed],
  ]);

  const beginTurn = useCallback(
    (messageId: string) => {
      const outcome = early.current.get(messageId);
      if (outcome) {
        early.current.delete(messageId);
        finish(outcome);
        return;
      }
      current.current = messageId;
      setStreamingText(undefined);
      setBusy(true);
    },
    [finish],
  );

  return { streamingText, isStreaming: streamingText !== undefined, isBusy: busy, beginTurn };
}
