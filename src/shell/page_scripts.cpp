/*
 * Holds the page's bridge script as a template and fills in the key and the byte-reply path. In
 * the page, a call is turned into JSON text with the key and posted to the native handler; the
 * text that comes back decides the rest. A reply naming bytes is fetched from the byte path, one
 * naming parts is gathered from separately delivered pieces, and others resolve with their value
 * or reject with their error. Events take the opposite way, through emit to the handlers that
 * listen registered under the id the native side returned.
 */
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
  // A listing of megabytes comes in parts: the reply names them, then each
  // arrives by itself, numbered, the last one marked; the call resolves with
  // the whole array. `onPart`, when given, sees the elements so far after
  // each part but the last. A part that does not parse fails the call as a
  // whole reply would. Parts whose reply never comes (the page reloaded
  // meanwhile) are dropped after a minute, as is a call whose parts stop
  // coming.
  const parted = new Map();
  const partedEntry = (id) => {
    let entry = parted.get(id);
    if (entry === undefined) {
      entry = { texts: [], next: 0, values: [], count: undefined, broken: false, call: undefined };
      entry.timer = setTimeout(() => {
        parted.delete(id);
        if (entry.call) entry.call.reject(`Command ${entry.call.cmd} was not answered`);
      }, 60000);
      parted.set(id, entry);
    }
    return entry;
  };
  const settleParted = (id, entry) => {
    while (!entry.broken && entry.texts[entry.next] !== undefined) {
      let values;
      try {
        values = JSON.parse(entry.texts[entry.next]);
        if (!Array.isArray(values)) throw values;
      } catch (e) {
        entry.broken = true;
        break;
      }
      entry.texts[entry.next] = undefined;
      entry.next += 1;
      for (const value of values) entry.values.push(value);
      const more = entry.count === undefined || entry.next < entry.count;
      if (entry.call && entry.call.onPart && more) {
        try {
          entry.call.onPart(entry.values.slice());
        } catch (e) {
          console.error(e);
        }
      }
    }
    if (!entry.call) return;
    if (entry.broken || entry.next === entry.count) {
      parted.delete(id);
      clearTimeout(entry.timer);
      if (entry.broken) entry.call.reject("the command's result is not valid JSON");
      else entry.call.resolve(entry.values);
    }
  };
  const part = (id, index, text, last) => {
    if (typeof id !== "string" || typeof text !== "string" || !Number.isInteger(index)) return;
    const entry = partedEntry(id);
    entry.texts[index] = text;
    if (last === 1) entry.count = index + 1;
    settleParted(id, entry);
  };
  const gather = (cmd, id, onPart) =>
    new Promise((resolve, reject) => {
      const entry = partedEntry(id);
      entry.call = { cmd, onPart, resolve, reject };
      if (onPart && entry.next > 0 && (entry.count === undefined || entry.next < entry.count)) {
        try {
          onPart(entry.values.slice());
        } catch (e) {
          console.error(e);
        }
      }
      settleParted(id, entry);
    });
  const post = (cmd, args, onPart) => {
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
      if (reply && reply.ok === true && typeof reply.parts === "string") {
        return gather(cmd, reply.parts, typeof onPart === "function" ? onPart : undefined);
      }
      if (reply && reply.ok === true) return reply.value === undefined ? null : reply.value;
      if (reply && reply.ok === false) throw reply.error;
      throw `Command ${cmd} was not answered`;
    });
  };
  const listeners = new Map();
  const api = {
    invoke: (cmd, args, onPart) => post(cmd, args, onPart),
    part,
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

// Some rules of the template matter when it is edited. Parts and the reply naming them may arrive
// in either order, because partedEntry makes the shared entry for whichever is first. Parts are
// consumed by index: if part 1 comes before part 0 it waits in texts, and when part 0 arrives both
// are taken. If part 1 was marked last, count is 2 and the call resolves once next reaches 2. The
// native fetch is captured at the start, so a later replacement of window.fetch by the page does
// not change how bytes are loaded.
std::string page_script(std::string_view key) {
  // The template is constant and replace edits in place, so each call starts from a fresh copy
  // with both placeholders still unfilled.
  std::string script(kBridge);
  const std::string_view placeholder = "@KEY@";
  // The key goes between the double quotes of a script string with no escaping, so a quote,
  // backslash or line break in it would break or alter the script; plain hex has none of these.
  // replace fills the first occurrence and throws std::out_of_range when find returns npos, so the
  // template must keep the placeholder, spelled exactly like this and written once.
  script.replace(script.find(placeholder), placeholder.size(), key);
  const std::string_view bytes = "@BYTES@";
  // This search runs over text that already contains the key; hex digits have no "@", so the key
  // cannot be taken for the placeholder. The path too lands unescaped inside a script string, and
  // the script appends the encoded token directly to it, so whatever separator the address needs
  // before the token has to be the end of kByteReplyPath itself.
  script.replace(script.find(bytes), bytes.size(), kByteReplyPath);
  return script;
}

}  // namespace pelr::shell
