import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { chatApi, workflowsApi, type ChatMessage } from "../../lib/ipc";
import { queryKeys } from "../../lib/query/keys";

// The chat reads and changes of a matter's Chat tab.

export function useChatThread(matterId: string) {
  return useQuery({ queryKey: queryKeys.chatThread(matterId), queryFn: () => chatApi.getChatThread(matterId) });
}

export function useChatScope(matterId: string) {
  return useQuery({ queryKey: queryKeys.chatScope(matterId), queryFn: () => chatApi.getChatScope({ matterId }) });
}

// A new scope changes what the next answer can read, so the thread is read
// again along with the scope.
export function useSetChatScope(matterId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (documentIds: string[]) => chatApi.setChatScope({ matterId, documentIds }),
    onSuccess: () => {
      void client.invalidateQueries({ queryKey: queryKeys.chatScope(matterId) });
      void client.invalidateQueries({ queryKey: queryKeys.chatThread(matterId) });
    },
  });
}

interface SendContext {
  previousThread: ChatMessage[] | undefined;
  optimisticMessageId: string;
}

// Sends a message and shows it at once as the user's turn; the send answers
// with the id of the reply to await. The thread is read again only when the
// reply ends, which also replaces the optimistic turn by the stored one.
export function useSendChatMessage(matterId: string) {
  const client = useQueryClient();
  const key = queryKeys.chatThread(matterId);
  return useMutation<string, unknown, string, SendContext>({
    mutationFn: (text: string) => chatApi.sendChatMessage(matterId, text),
    onMutate: async (text) => {
      await client.cancelQueries({ queryKey: key });
      const previousThread = client.getQueryData<ChatMessage[]>(key);
      const optimistic: ChatMessage = {
        id: crypto.randomUUID(),
        matterId,
        role: "user",
        content: text,
        status: "completed",
        citations: [],
        createdAt: new Date().toISOString(),
      };
      client.setQueryData<ChatMessage[]>(key, [...(previousThread ?? []), optimistic]);
      return { previousThread, optimisticMessageId: optimistic.id };
    },
    onError: (_error, _text, context) => {
      if (!context) return;
      const current = client.getQueryData<ChatMessage[]>(key) ?? context.previousThread;
      client.setQueryData<ChatMessage[]>(
        key,
        current?.filter((message) => message.id !== context.optimisticMessageId),
      );
    },
  });
}

// The playbooks, of which the chat offers those without columns.
export function usePlaybooks() {
  return useQuery({ queryKey: queryKeys.workflows(), queryFn: () => workflowsApi.listWorkflows() });
}
