// The theme chosen in the app decides the dark colours, whatever the system
// prefers: a verified citation chip in each theme with the system's
// colour-scheme preference set the other way (the webview reports the dark
// variant of the GTK theme, GTK_THEME "Adwaita:dark", as a dark preference),
// and the banner that no job is routed, its link hovered, passing the
// accessibility scan in both themes.

import assert from "node:assert/strict";
import { copyFile, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { By } from "selenium-webdriver";

import { scanAccessibility } from "./lib/accessibility.mjs";
import { PRODUCT, launch } from "./lib/app.mjs";
import { anthropicReply, modelRouting, startFakeProvider } from "./lib/fake-provider.mjs";
import { WAIT_MS, pageOf } from "./lib/page.mjs";

const FIXTURES = join(dirname(fileURLToPath(import.meta.url)), "..", "fixtures", "documents");
const QUESTION = "May the landlord enter without notice?";
const FOUND_QUOTE = "forty-eight hours' written notice";
const VERIFIED = "Source [1] — verified against the document";
const SYSTEM_LIGHT = { GTK_THEME: "Adwaita" };
const SYSTEM_DARK = { GTK_THEME: "Adwaita:dark" };

// A verified chip's background and border in each theme: the primary colour
// of the theme at 5 % and 30 % in the light one, 15 % and 40 % in the dark.
const VERIFIED_CHIP = {
  "pellarion-light": { background: { lightness: 0.43, alpha: 0.05 }, border: { lightness: 0.43, alpha: 0.3 } },
  "pellarion-dark": { background: { lightness: 0.71, alpha: 0.15 }, border: { lightness: 0.71, alpha: 0.4 } },
};

// The lightness and opacity of a computed colour the webview writes in
// oklab, "oklab(0.71 0.1 0.03 / 0.15)".
function lightnessAndAlpha(colour) {
  const match = /^oklab\(([\d.]+) [-\d.e]+ [-\d.e]+(?: \/ ([\d.]+))?\)$/.exec(colour);
  assert.ok(match, `not an oklab colour: ${colour}`);
  return { lightness: Number(match[1]), alpha: match[2] === undefined ? 1 : Number(match[2]) };
}

describe("the themes as chosen in the app", () => {
  let app;
  let fake;
  let folder;
  let matterId;
  const { call, find } = pageOf(() => app);

  const relaunch = async (env) => {
    const home = app.home;
    await app.close({ keepData: true });
    app = null;
    app = await launch(PRODUCT, { home, env });
  };
  const systemPrefersDark = () => app.driver.executeScript("return matchMedia('(prefers-color-scheme: dark)').matches");

  // Switches the app to `theme` with the header's button, as a user does.
  const chooseTheme = async (theme) => {
    const current = await app.driver.executeScript("return document.documentElement.dataset.theme");
    if (current === theme) return;
    const label = theme === "pellarion-dark" ? "Switch to dark theme" : "Switch to light theme";
    await (await find(By.css(`header button[aria-label="${label}"]`))).click();
  };

  // The verified chip's colours once its transition has ended.
  const chipColours = async () => {
    const chip = await find(By.css(`button.pn-citation-chip[aria-label="${VERIFIED}"]`));
    await app.driver.wait(
      () => app.driver.executeScript("return arguments[0].getAnimations().length === 0", chip),
      WAIT_MS,
      "the chip's transition",
    );
    const [background, border] = await app.driver.executeScript(
      "const style = getComputedStyle(arguments[0]); return [style.backgroundColor, style.borderTopColor];",
      chip,
    );
    return { background: lightnessAndAlpha(background), border: lightnessAndAlpha(border) };
  };

  const chipsFollowTheApp = async () => {
    await app.driver.get(`pellarion://app/matters/${matterId}/chat`);
    for (const theme of ["pellarion-dark", "pellarion-light"]) {
      await chooseTheme(theme);
      assert.deepEqual(await chipColours(), VERIFIED_CHIP[theme], theme);
    }
  };

  before(async () => {
    fake = await startFakeProvider();
    folder = await mkdtemp(join(tmpdir(), "pellarion-theme-"));
    await copyFile(join(FIXTURES, "memo.pdf"), join(folder, "Memo.pdf"));
    app = await launch(PRODUCT, {
      env: { ...modelRouting("anthropic", `${fake.url}/v1`, "claude-test"), ...SYSTEM_LIGHT },
    });
    matterId = await call("create_matter", {
      new: { title: "Harbour lease", client: "Harbour Ltd", governingLaw: "GB-EW", jurisdictions: ["GB-EW"] },
    });
    await call("trust_matter_directory", { matterId, path: folder });
    const memoId = await call("attach_document", { matterId, sourcePath: "Memo.pdf" });
    await call("extract_document", { documentId: memoId });
    await fake.script("POST /v1/messages", [
      anthropicReply(
        QUESTION,
        `Only with written notice [1].\n\n<<<CITATIONS>>>\n1\t${memoId}\t${FOUND_QUOTE}\n<<<END CITATIONS>>>`,
      ),
    ]);
    await call("send_chat_message", { matterId, content: QUESTION });
    await app.driver.wait(
      async () => (await call("get_chat_thread", { matterId })).length === 2,
      WAIT_MS,
      "the answer",
    );
  });

  after(async () => {
    await app?.close();
    fake?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  test("with the system light, a chip takes the dark colours when the app is dark", async () => {
    assert.equal(await systemPrefersDark(), false);
    await chipsFollowTheApp();
  });

  test("with the system dark, a chip takes the light colours when the app is light", async () => {
    await relaunch({ ...modelRouting("anthropic", `${fake.url}/v1`, "claude-test"), ...SYSTEM_DARK });
    assert.equal(await systemPrefersDark(), true);
    await chipsFollowTheApp();
  });

  test("the banner that no job is routed passes the scan in both themes, its link hovered", async () => {
    await relaunch({ PELLARION_PROVIDER: undefined, PELLARION_MODEL: undefined });
    await app.driver.get("pellarion://app/matters");
    const link = await find(By.xpath("//*[@data-readiness='unrouted']//a[normalize-space()='Route them']"));
    await app.driver.actions().move({ origin: link }).perform();
    await scanAccessibility(app, "the banner that no job is routed, its link hovered");
  });
});
