import { checked } from "../checked";
import { chatScopeSchema } from "../schemas";
import type { Invoke } from "./invoke";
import type { ChatMessage } from "../types";

// The native side refuses an empty message with the same text; checking here
// first saves the round trip and keeps a blank message off the wire.
export const emptyChatMessage = "a chat message cannot be empty";

export function createChatApi(invoke: Invoke) {
  return {
    getChatThread: (matterId: string) => invoke("get_chat_thread", { matterId }) as Promise<ChatMessage[]>,
    sendChatMessage: async (matterId: string, content: string): Promise<string> => {
      const trimmed = typeof content === "string" ? content.trim() : "";
      if (trimmed === "") throw new Error(emptyChatMessage);
      return (await invoke("send_chat_message", { matterId, content: trimmed })) as string;
    },
    getChatScope: ({ matterId }: { matterId: string }) =>
      checked(chatScopeSchema, invoke("get_chat_scope", { matterId })),
    setChatScope: ({ matterId, documentIds }: { matterId: string; documentIds: string[] }) =>
      invoke("set_chat_scope", { matterId, documentIds }) as Promise<null>,
  };
}
