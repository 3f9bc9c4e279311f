import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useMemo, useRef } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import "../../../i18n";
import { setBridge } from "../../../lib/ipc/bridge";
import type { SpanMatch } from "../../../lib/ipc";
import { FakeBridge } from "../../../test/fake-bridge";
import { FindBar } from "./find-bar";
import { wholeDisplay } from "./find-target";
import type { TextRun } from "./highlight";
import { useFind } from "./use-find";

// A displayed text of fixed runs with the real find bar over it; the native
// matcher is scripted per needle.
// A run written "~text" stands for a tracked deletion: shown, but not part of
// the extracted text.
function Harness({ runs, quote, token = 0 }: { runs: string[]; quote?: string; token?: number }) {
  const contentRef = useRef<HTMLDivElement>(null);
  const scrollRef = useRef<HTMLDivElement>(null);
  const target = useMemo(
    () =>
      wholeDisplay(
        () => contentRef.current,
        (): TextRun[] =>
          Array.from(contentRef.current?.querySelectorAll("span") ?? []).map((span) => ({
            node: span.firstChild as Text,
            text: span.textContent ?? "",
            quoteText: span.dataset.removed === undefined ? undefined : "",
          })),
      ),
    [],
  );
  const find = useFind({ scrollRef, target, renderToken: token, quote });
  return (
    <>
      <FindBar find={find} />
      <div ref={scrollRef}>
        <div ref={contentRef} data-testid="content">
          {runs.map((text, i) =>
            text.startsWith("~") ? (
              <span key={i} data-removed="">
                {text.slice(1)}
              </span>
            ) : (
              <span key={i}>{text}</span>
            ),
          )}
        </div>
      </div>
    </>
  );
}

const at = (runIndex: number, charStart: number, charLen: number): SpanMatch => ({
  slices: [{ runIndex, charStart, charLen }],
});

const marks = () => Array.from(screen.getByTestId("content").querySelectorAll("mark.pn-highlight"));
const flashed = () =>
  marks()
    .filter((mark) => mark.classList.contains("pn-flash"))
    .map((mark) => mark.textContent);
const status = () => screen.queryByRole("status")?.textContent;

let bridge: FakeBridge;
beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  Element.prototype.scrollTo = () => {};
  bridge = new FakeBridge();
  setBridge(bridge);
});
afterEach(() => vi.useRealTimers());

const settle = () => act(() => vi.advanceTimersByTimeAsync(300));
const type = (text: string) => userEvent.type(screen.getByRole("searchbox", { name: "Find in document" }), text);

describe("the find bar", () => {
  test("searches once after typing stops, counts, and steps round both ends", async () => {
    bridge.answer("find_in_runs", [at(0, 0, 6), at(1, 4, 6), at(2, 0, 6)]);
    render(<Harness runs={["clause one", "and clause two", "clause three"]} />);
    await type("clause");
    expect(status()).toBe("No matches");
    await settle();
    expect(bridge.callsOf("find_in_runs")).toEqual([
      { runs: ["clause one", "and clause two", "clause three"], needle: "clause" },
    ]);
    expect(status()).toBe("1 of 3");
    expect(flashed()).toEqual(["clause"]);

    const previous = screen.getByRole("button", { name: "Previous match" });
    const next = screen.getByRole("button", { name: "Next match" });
    await userEvent.click(previous);
    expect(status()).toBe("3 of 3");
    await userEvent.click(next);
    expect(status()).toBe("1 of 3");
    await userEvent.click(next);
    expect(status()).toBe("2 of 3");

    await userEvent.click(screen.getByRole("button", { name: "Clear search" }));
    await settle();
    expect(marks()).toHaveLength(0);
    expect(screen.getByTestId("content").textContent).toBe("clause oneand clause twoclause three");
    expect(status()).toBeUndefined();
  });

  test("keys: Ctrl+F puts the cursor in the field, Enter and Shift+Enter step, Escape clears", async () => {
    bridge.answer("find_in_runs", [at(0, 0, 6), at(1, 4, 6), at(2, 0, 6)]);
    render(
      <>
        <button type="button">elsewhere</button>
        <Harness runs={["clause one", "and clause two", "clause three"]} />
      </>,
    );
    const field = screen.getByRole("searchbox", { name: "Find in document" });
    await userEvent.click(screen.getByRole("button", { name: "elsewhere" }));
    await userEvent.keyboard("{Control>}f{/Control}");
    expect(document.activeElement).toBe(field);

    await userEvent.keyboard("clause");
    await settle();
    expect(status()).toBe("1 of 3");
    await userEvent.keyboard("{Enter}");
    expect(status()).toBe("2 of 3");
    await userEvent.keyboard("{Shift>}{Enter}{/Shift}{Shift>}{Enter}{/Shift}");
    expect(status()).toBe("3 of 3");
    expect(flashed()).toContain("clause");

    await userEvent.keyboard("{Escape}");
    expect(field).toHaveProperty("value", "");
    await settle();
    expect(marks()).toHaveLength(0);
  });

  test("a failed search or no match shows No matches with the buttons disabled", async () => {
    bridge.fail("find_in_runs", "boom");
    render(<Harness runs={["text"]} />);
    await type("x");
    await settle();
    expect(status()).toBe("No matches");
    expect(screen.getByRole("button", { name: "Next match" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Previous match" })).toHaveProperty("disabled", true);
  });

  test("an answer that arrives after a newer search is dropped", async () => {
    let release!: (value: SpanMatch[]) => void;
    bridge.answer("find_in_runs", ({ needle }: Record<string, unknown>) =>
      needle === "slow" ? new Promise((resolve) => (release = resolve)) : [at(0, 0, 4)],
    );
    render(<Harness runs={["fast and slow"]} />);
    await type("slow");
    await settle();
    await userEvent.clear(screen.getByRole("searchbox"));
    await type("fast");
    await settle();
    expect(status()).toBe("1 of 1");
    await act(async () => release([at(0, 9, 4)]));
    expect(marks().map((mark) => mark.textContent)).toEqual(["fast"]);
  });

  test("a new rendering searches again and returns to the first match", async () => {
    bridge.answer("find_in_runs", [at(0, 0, 1), at(0, 2, 1)]);
    const view = render(<Harness runs={["a a"]} token={0} />);
    await type("a");
    await settle();
    await userEvent.click(screen.getByRole("button", { name: "Next match" }));
    expect(status()).toBe("2 of 2");
    view.rerender(<Harness runs={["a a"]} token={1} />);
    await settle();
    expect(bridge.callsOf("find_in_runs")).toHaveLength(2);
    expect(status()).toBe("1 of 2");
    expect(marks()).toHaveLength(2);
  });
});

describe("a quote from the route", () => {
  test("becomes the find text once; a cleared field stays clear, a different quote replaces it", async () => {
    bridge.answer("find_in_runs", [at(0, 4, 5)]);
    const view = render(<Harness runs={["the price is due"]} quote="price" />);
    const field = screen.getByRole("searchbox");
    expect(field).toHaveProperty("value", "price");
    await settle();
    expect(status()).toBe("1 of 1");

    await userEvent.clear(field);
    view.rerender(<Harness runs={["the price is due"]} quote="price" />);
    await settle();
    expect(field).toHaveProperty("value", "");

    view.rerender(<Harness runs={["the price is due"]} quote="is due" />);
    expect(field).toHaveProperty("value", "is due");
  });

  test("a quote with an ellipsis that a plain search misses is located by its fragments as one match", async () => {
    bridge.answer("find_in_runs", []).answer("locate_quote_in_runs", {
      slices: [
        { runIndex: 0, charStart: 0, charLen: 3 },
        { runIndex: 1, charStart: 0, charLen: 3 },
      ],
    });
    render(<Harness runs={["The Seller", "Buyer"]} quote="The … Buy" />);
    await settle();
    expect(bridge.callsOf("locate_quote_in_runs")).toEqual([{ runs: ["The Seller", "Buyer"], quote: "The … Buy" }]);
    expect(status()).toBe("1 of 1");
    expect(flashed()).toEqual(["The", "Buy"]);
  });

  test("a quote is searched in the text it was checked against, without tracked deletions", async () => {
    bridge.answer("find_in_runs", [
      {
        slices: [
          { runIndex: 0, charStart: 8, charLen: 7 },
          { runIndex: 2, charStart: 0, charLen: 10 },
        ],
      },
    ]);
    render(<Harness runs={["payable within ", "~thirty", "sixty days."]} quote="within sixty days" />);
    await settle();
    expect(bridge.callsOf("find_in_runs")).toEqual([
      { runs: ["payable within ", "", "sixty days."], needle: "within sixty days" },
    ]);
    expect(flashed()).toEqual(["within ", "sixty days"]);

    // Typed, the same words are searched in everything shown.
    await userEvent.clear(screen.getByRole("searchbox"));
    await type("thirty");
    await settle();
    expect(bridge.callsOf("find_in_runs").at(-1)).toEqual({
      runs: ["payable within ", "thirty", "sixty days."],
      needle: "thirty",
    });
  });

  test("typed text is never located by fragments", async () => {
    bridge.answer("find_in_runs", []).answer("locate_quote_in_runs", null);
    render(<Harness runs={["The Seller"]} />);
    await type("The … Sel");
    await settle();
    expect(bridge.callsOf("locate_quote_in_runs")).toEqual([]);
  });
});
