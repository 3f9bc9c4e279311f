import type { ComponentProps } from "react";
import Markdown from "react-markdown";
import remarkGfm from "remark-gfm";
import { openUrl } from "../../lib/ipc";

// Addresses an answer may open, outside the app: never the webview itself,
// which holds the app and its commands.
const openable = /^(https?:|mailto:)/i;

function AnswerLink({ href, children }: ComponentProps<"a">) {
  return (
    <a
      href={href}
      onClick={(event) => {
        event.preventDefault();
        if (href && openable.test(href)) void openUrl(href);
      }}
    >
      {children}
    </a>
  );
}

// An image in an answer is shown as its description only: loading it would
// send a request to an address the model chose.
function AnswerImage({ alt }: ComponentProps<"img">) {
  return <span>{alt}</span>;
}

// Model text as Markdown with the GitHub extensions. Raw HTML stays literal
// text, and link addresses other than relative ones and http(s), irc(s),
// mailto and xmpp are emptied (the renderer's defaults).
export function ChatMarkdown({ text }: { text: string }) {
  return (
    <div className="pn-answer flex flex-col gap-2 text-sm leading-relaxed [&_a]:link [&_code]:font-record [&_h1]:font-doc [&_h1]:text-lg [&_h2]:font-doc [&_h2]:text-base [&_h3]:font-doc [&_h3]:font-semibold [&_ol]:list-decimal [&_ol]:pl-5 [&_pre]:overflow-x-auto [&_td]:border [&_td]:border-line [&_td]:px-2 [&_th]:border [&_th]:border-line [&_th]:px-2 [&_ul]:list-disc [&_ul]:pl-5">
      <Markdown remarkPlugins={[remarkGfm]} components={{ a: AnswerLink, img: AnswerImage }}>
        {text}
      </Markdown>
    </div>
  );
}
