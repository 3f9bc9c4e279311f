import { useTranslation } from "react-i18next";
import { errorText } from "../../lib/error-text";
import { useMatterId } from "../matters/matter-layout";
import { useChatThread, useSendChatMessage } from "./api";
import { ChatComposer } from "./chat-composer";
import { ChatScopePicker } from "./chat-scope-picker";
import { ChatThread } from "./chat-thread";
import { PlaybookPicker } from "./playbook-picker";
import { useChatStream } from "./use-chat-stream";

// A matter's Chat tab: the thread, the reply as it streams in, the scope of
// documents the model reads, and the message box.
export default function ChatScreen() {
  const { t } = useTranslation("chat");
  const matterId = useMatterId();
  const thread = useChatThread(matterId);
  const stream = useChatStream(matterId);
  const send = useSendChatMessage(matterId);

  const onSend = async (text: string) => {
    const messageId = await send.mutateAsync(text);
    stream.beginTurn(messageId);
  };

  let body;
  if (thread.isPending) {
    body = <p className="flex-1 text-center text-ink-2">{t("thread.loading")}</p>;
  } else if (thread.isError) {
    body = (
      <div className="flex-1 px-6">
        <div role="alert" className="alert alert-error">
          {t("thread.error", { error: errorText(thread.error, "") })}
        </div>
      </div>
    );
  } else if (thread.data.length === 0 && !stream.isStreaming && !stream.isBusy) {
    body = <p className="flex-1 px-6 text-center text-ink-2">{t("thread.empty")}</p>;
  } else {
    body = (
      <ChatThread
        matterId={matterId}
        messages={thread.data}
        streamingText={stream.streamingText}
        waiting={stream.isBusy}
      />
    );
  }

  const disabled = send.isPending || stream.isBusy;
  return (
    <div className="flex h-full min-h-0 flex-col gap-3 pb-4 short:gap-2 short:pb-2">
      <header className="flex flex-col gap-1 px-6 pt-4 short:gap-0 short:pt-2">
        <h2 className="font-doc text-xl short:text-lg">{t("page.heading")}</h2>
        <p className="text-sm text-ink-2 short:text-xs">{t("page.subheading")}</p>
      </header>
      {body}
      <div className="flex flex-col gap-2 px-6">
        <div className="flex justify-end gap-2">
          <PlaybookPicker onRun={onSend} disabled={disabled} />
          <ChatScopePicker matterId={matterId} />
        </div>
        <ChatComposer onSend={onSend} disabled={disabled} />
      </div>
    </div>
  );
}
