#include "shell/page_scripts.h"

#include "shell/byte_replies.h"

namespace pelr::shell {

namespace {

// Arguments go out as JSON text made here, so a value that JSON cannot carry
// (a function, a cycle) fails in the page instead of leaving the call pending.
// Answers and event payloads come in as JSON text too and are parsed here, so
// objects keep the order of members the native side wrote. A file's bytes
// come outside the reply: fetched once under the token it names, as one
// block, they resolve the call with those byte values as a Uint8Array.
constexpr std::string_view kBridge = R"JS((() => {
  const key = "@KEY@";
  const handler = window.webkit.messageHandlers.pellarion;
  const fetchOwn = window.fetch.bind(window);
  const fetchBytes = (cmd, token) =>
    fetchOwn("@BYTES@" + encodeURIComponent(token), { cache: "no-store" })
      .then((response) => {
        if (!response.ok) throw new Error(String(response.status));
        return response.arrayBuffer();
      })
      .then(
        // The page turns the list of byte values into a byte array; handed
        // one already, it skips building an array of tens of millions of
        // numbers (seconds for a large PDF) only to copy it again.
        (buffer) => new Uint8Array(buffer),
        () => {
          throw `Command ${cmd} was not answered`;
        },
      );
  const post = (cmd, args) => {
    let message;
    try {
      message = JSON.stringify({ key, cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(String((e && e.message) || e));
    }
    return handler.postMessage(message).then((text) => {
      if (typeof text !== "string") throw `Command ${cmd} was not answered`;
      let reply;
      try {
        reply = JSON.parse(text);
      } catch (e) {
        throw "the command's result is not valid JSON";
      }
      if (reply && reply.ok === true && typeof reply.bytes === "string") {
        return fetchBytes(cmd, reply.bytes);
      }
      if (reply && reply.ok === true) return reply.value === undefined ? null : reply.value;
      if (reply && reply.ok === false) throw reply.error;
      throw `Command ${cmd} was not answered`;
    });
  };
  const listeners = new Map();
  const api = {
    invoke: (cmd, args) => post(cmd, args),
    listen: async (event, handler) => {
      const id = await post("plugin:event|listen", { event, target: { kind: "Any" } });
      listeners.set(id, { event, handler });
      return () => {
        if (listeners.delete(id)) {
          post("plugin:event|unlisten", { event, eventId: id }).catch(() => {});
        }
      };
    },
    emit: (event, payload) => {
      for (const [id, listener] of [...listeners]) {
        if (listener.event !== event) continue;
        try {
          listener.handler({ event, id, payload });
        } catch (e) {
          console.error(e);
        }
      }
    },
  };
  Object.defineProperty(window, "__PELLARION__", { value: Object.freeze(api) });

  // Links meant for a new window (or Ctrl/Shift-clicked) open in the desktop's
  // handler, never in this window.
  window.addEventListener("click", (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const anchor = e.target instanceof Element ? e.target.closest("a[href]") : null;
    if (!anchor) return;
    if (!(anchor.target === "_blank" || e.ctrlKey || e.shiftKey)) return;
    const url = new URL(anchor.href, location.href);
    if (!["http:", "https:", "mailto:", "tel:"].includes(url.protocol)) return;
    e.preventDefault();
    api.invoke("plugin:opener|open_url", { url: url.href }).catch(() => {});
  });

  window.alert = (message) => {
    api.invoke("plugin:dialog|message", { message: String(message) }).catch(() => {});
  };
  window.confirm = (message) => api.invoke("plugin:dialog|confirm", { message: String(message) });
})();
)JS";

}  // namespace

std::string page_script(std::string_view key) {
  std::string script(kBridge);
  const std::string_view placeholder = "@KEY@";
  script.replace(script.find(placeholder), placeholder.size(), key);
  const std::string_view bytes = "@BYTES@";
  script.replace(script.find(bytes), bytes.size(), kByteReplyPath);
  return script;
}

}  // namespace pelr::shell
