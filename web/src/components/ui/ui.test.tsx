import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, test, vi } from "vitest";
import { Button } from "./button";
import { DropdownMenu } from "./dropdown-menu";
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

  test("the menu closes on Escape with focus back on its button, on a press outside, and from an item", async () => {
    render(
      <>
        <p>outside</p>
        <DropdownMenu label="More" ariaLabel="More actions">
          {(close) => (
            <button type="button" role="menuitem" onClick={close}>
              Rename
            </button>
          )}
        </DropdownMenu>
      </>,
    );
    const opener = screen.getByRole("button", { name: "More actions" });

    await userEvent.click(opener);
    screen.getByRole("menu");
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(opener);

    await userEvent.click(opener);
    fireEvent.pointerDown(screen.getByRole("menuitem", { name: "Rename" }));
    screen.getByRole("menu");
    fireEvent.pointerDown(screen.getByText("outside"));
    expect(screen.queryByRole("menu")).toBeNull();

    await userEvent.click(opener);
    await userEvent.click(screen.getByRole("menuitem", { name: "Rename" }));
    expect(screen.queryByRole("menu")).toBeNull();
  });
});
