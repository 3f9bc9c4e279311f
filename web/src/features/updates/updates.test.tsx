import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { FakeBridge } from "../../test/fake-bridge";
import { emptyNative, renderApp } from "../../test/render-app";
import { downloadPercent } from "./use-update-check";

const newer = { version: "0.2.0", downloadUrl: "https://dl.test/p", notes: null, signatureUnavailable: true };
const signed = { rid: 1, version: "0.2.0", currentVersion: "0.1.0" };

function native() {
  return emptyNative(new FakeBridge());
}

describe("update notice", () => {
  it("offers to install a signed update even when the plain check cannot reach the server", async () => {
    const bridge = native()
      .fail("check_update_fallback", "could not reach the update server: refused")
      .answer("plugin:updater|check", signed);
    renderApp("/matters", bridge);
    expect(await screen.findByText("Version 0.2.0 is available.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Install and restart" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Download it" })).toBeNull();
  });

  it("offers only a download, with the warning, when nothing signed was found", async () => {
    const bridge = native().answer("check_update_fallback", newer).answer("plugin:updater|check", null);
    renderApp("/settings/status", bridge);
    expect(await screen.findByText(/this copy could not verify the new version's signature/)).toBeTruthy();
    expect(
      screen.getByText("This copy could not verify the new version, so it will not install it for you."),
    ).toBeTruthy();
    expect(screen.getAllByRole("button", { name: "Download it" }).length).toBe(2);
  });

  it("says up to date, and shows a failed manual check but not a failed automatic one", async () => {
    const bridge = native().answer("check_update_fallback", null).answer("plugin:updater|check", null);
    renderApp("/settings/status", bridge);
    expect(await screen.findByText("You are on the newest version.")).toBeTruthy();
    bridge.fail("check_update_fallback", "the update server has no release listed yet");
    await userEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    expect(await screen.findByText("Could not check: the update server has no release listed yet")).toBeTruthy();
    expect(document.querySelector("[data-update]")).toBeNull();
  });

  it("installs, follows the progress and then restarts", async () => {
    const bridge = native().answer("check_update_fallback", null).answer("plugin:updater|check", signed);
    let restarted = false;
    bridge
      .answer("plugin:updater|download_and_install", async () => {
        bridge.emit("updater-progress", { event: "Started", data: { contentLength: 10 } });
        bridge.emit("updater-progress", { event: "Progress", data: { chunkLength: 4 } });
        return null;
      })
      .answer("plugin:process|restart", () => {
        restarted = true;
        return null;
      });
    renderApp("/matters", bridge);
    await userEvent.click(await screen.findByRole("button", { name: "Install and restart" }));
    await waitFor(() => expect(restarted).toBe(true));
  });

  it("computes the share downloaded", () => {
    expect(downloadPercent(4, 10)).toBe(40);
    expect(downloadPercent(15, 10)).toBe(100);
    expect(downloadPercent(4)).toBeUndefined();
    expect(downloadPercent(4, 0)).toBeUndefined();
  });
});
