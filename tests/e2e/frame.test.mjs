// The built front end inside the real shell: the frame (sidebar navigation)
// appears and the page says it is ready.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { PRODUCT, launch } from "./lib/app.mjs";

describe("the front end in the real window", () => {
  let app;
  before(async () => {
    app = await launch(PRODUCT);
  });
  after(() => app?.close());

  test("shows its frame with the primary navigation", async (t) => {
    const builtIn = await app.driver.executeScript(
      "return document.querySelector('script[type=module]') === null",
    );
    if (builtIn) {
      t.skip("this build packs the built-in page, not the front end");
      return;
    }
    await app.driver.get("pellarion://app/matters");
    await app.driver.wait(
      () =>
        app.driver.executeScript(
          "return document.documentElement.dataset.ready === 'true' && " +
            "document.querySelector('nav[aria-label=\"Primary\"]') !== null",
        ),
      15_000,
      "the frame did not appear",
    );
    const links = await app.driver.executeScript(
      "return [...document.querySelectorAll('nav[aria-label=\"Primary\"] a')]" +
        ".map((a) => new URL(a.href).pathname)",
    );
    assert.ok(links.includes("/matters"), `navigation links: ${links}`);
  });
});
