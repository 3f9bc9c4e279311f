import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, test, vi } from "vitest";
import { Button } from "./button";
import { DropdownMenu } from "./dropdown-menu";
import { Modal } from "./modal";
import { codeMarks } from "./native-text";
import { SelectField } from "./select-field";
import { TextField } from "./text-field";

describe("interface pieces", () => {
  test("fields take their id from the label and show the error in place of the hint", () => {
    render(
      <>
        <TextField label="Matter  Title" hint="What you call it" required />
        <TextField label="Client" id="client-box" hint="Who" error="needed" />
        <SelectField label="Governing law">
          <option>IN</option>
        </SelectField>
      </>,
    );
    const title = screen.getByLabelText(/Matter\s+Title/);
    expect(title.id).toBe("field-matter-title");
    expect(title.getAttribute("aria-invalid")).toBeNull();
    screen.getByText("What you call it");

    const client = screen.getByLabelText("Client");
    expect(client.id).toBe("client-box");
    expect(client.getAttribute("aria-invalid")).toBe("true");
    expect(screen.queryByText("Who")).toBeNull();
    expect(document.getElementById(client.getAttribute("aria-describedby")!)!.textContent).toBe("needed");

    expect(screen.getByLabelText("Governing law").id).toBe("select-governing-law");
  });

  test("a busy button is a disabled plain button", async () => {
    const onClick = vi.fn();
    render(
      <form onSubmit={() => onClick("submitted")}>
        <Button loading onClick={onClick}>
          Save
        </Button>
      </form>,
    );
    const button = screen.getByRole("button", { name: "Save" });
    expect(button.getAttribute("type")).toBe("button");
    expect((button as HTMLButtonElement).disabled).toBe(true);
    await userEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
  });

  test("the menu: arrow keys, Home and End move over its enabled items; Escape, Tab, a press outside and an item close it", async () => {
    render(
      <>
        <p>outside</p>
        <DropdownMenu label="More" ariaLabel="More actions">
          {(close) => (
            <>
              <button type="button" role="menuitem" onClick={close}>
                Rename
              </button>
              <button type="button" role="menuitem" disabled>
                Archive
              </button>
              <button type="button" role="menuitem" onClick={close}>
                Delete
              </button>
            </>
          )}
        </DropdownMenu>
        <button type="button">after</button>
      </>,
    );
    const opener = screen.getByRole("button", { name: "More actions" });
    const item = (name: string) => screen.getByRole("menuitem", { name });

    await userEvent.click(opener);
    expect(opener.getAttribute("aria-expanded")).toBe("true");
    expect(document.activeElement).toBe(item("Rename"));
    for (const [key, focused] of [
      ["{ArrowDown}", "Delete"],
      ["{ArrowDown}", "Rename"],
      ["{ArrowUp}", "Delete"],
      ["{Home}", "Rename"],
      ["{End}", "Delete"],
    ]) {
      await userEvent.keyboard(key);
      expect(document.activeElement, key).toBe(item(focused));
    }
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(opener);

    await userEvent.keyboard("{ArrowUp}");
    expect(document.activeElement).toBe(item("Delete"));
    await userEvent.tab();
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "after" }));

    await userEvent.click(opener);
    fireEvent.pointerDown(item("Rename"));
    screen.getByRole("menu");
    fireEvent.pointerDown(screen.getByText("outside"));
    expect(screen.queryByRole("menu")).toBeNull();

    await userEvent.click(opener);
    await userEvent.keyboard("{Enter}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  test("a dialog takes focus to its first field, keeps Tab inside, closes on Escape and gives focus back", async () => {
    const onClose = vi.fn();
    const onSubmit = vi.fn();
    const { rerender } = render(<Dialog open={false} onClose={onClose} onSubmit={onSubmit} />);
    const opener = screen.getByRole("button", { name: "Open" });
    opener.focus();
    rerender(<Dialog open onClose={onClose} onSubmit={onSubmit} />);

    const dialog = screen.getByRole("dialog", { name: "Rename matter" });
    const title = within(dialog).getByLabelText("Title");
    const save = within(dialog).getByRole("button", { name: "Save" });
    expect(document.activeElement).toBe(title);
    await userEvent.tab({ shift: true });
    expect(document.activeElement).toBe(save);
    await userEvent.tab();
    expect(document.activeElement).toBe(title);

    await userEvent.type(title, "Harbour{Enter}");
    expect(onSubmit).toHaveBeenCalledTimes(1);
    await userEvent.click(save);
    expect(onSubmit).toHaveBeenCalledTimes(2);
    // Only the dialog's own form is submitted, not the one around it.
    expect(screen.queryByText("outer form sent")).toBeNull();

    await userEvent.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalled();
    rerender(<Dialog open={false} onClose={onClose} onSubmit={onSubmit} />);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  test("when its opener is gone, a closing dialog leaves focus on the main area", async () => {
    function Row() {
      const [state, setState] = useState<"listed" | "asking" | "deleted">("listed");
      return (
        <main tabIndex={-1}>
          {state !== "deleted" && <Button onClick={() => setState("asking")}>Delete Harbour lease</Button>}
          <Modal
            open={state === "asking"}
            heading="Delete this matter?"
            onClose={() => setState("listed")}
            actions={<Button onClick={() => setState("deleted")}>Delete matter</Button>}
          >
            <p>It goes.</p>
          </Modal>
        </main>
      );
    }
    render(<Row />);
    await userEvent.click(screen.getByRole("button", { name: "Delete Harbour lease" }));
    await userEvent.click(screen.getByRole("button", { name: "Delete matter" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("main"));
  });

  test.each([
    ["`Memo.pdf` was not found in the trusted folder", ["<Memo.pdf>", " was not found in the trusted folder"]],
    ["no marks at all", ["no marks at all"]],
    ["a `b` and `c`", ["a ", "<b>", " and ", "<c>"]],
    ["an unpaired ` stays", ["an unpaired ` stays"]],
    ["``", ["``"]],
    ["`split\nline`", ["`split\nline`"]],
  ])("code marks in %j", (text, pieces) => {
    expect(codeMarks(text).map((piece) => (piece.code ? `<${piece.text}>` : piece.text))).toEqual(pieces);
  });
});

// A form dialog declared inside another form, as a settings screen might.
function Dialog({ open, onClose, onSubmit }: { open: boolean; onClose: () => void; onSubmit: () => void }) {
  const [outerSent, setOuterSent] = useState(false);
  return (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        setOuterSent(true);
      }}
    >
      {outerSent && <p>outer form sent</p>}
      <Button>Open</Button>
      <Modal
        open={open}
        heading="Rename matter"
        onClose={onClose}
        onSubmit={onSubmit}
        actions={
          <>
            <Button variant="ghost" onClick={onClose}>
              Cancel
            </Button>
            <Button type="submit">Save</Button>
          </>
        }
      >
        <TextField label="Title" />
      </Modal>
    </form>
  );
}
