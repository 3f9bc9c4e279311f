// Connectors end to end, through the real window: the empty list and the
// suggested databases, adding a connector on an https address served by the
// reference SDK's MCP server, a token kept in a private gnome-keyring and
// sent as the bearer credential, the check listing every page of tools, a
// refusal, a server that does not answer (the check's loading and error
// states), switching off and removing, and a registry that cannot be read.

import assert from "node:assert/strict";
import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { By, Key } from "selenium-webdriver";

import { scanAccessibility } from "./lib/accessibility.mjs";
import { PRODUCT, launch } from "./lib/app.mjs";
import { startKeyring } from "./lib/keyring.mjs";
import {
  makeCertificate,
  routeEnv,
  startMcpServer,
} from "./lib/mcp-server.mjs";
import { WAIT_MS, literal, pageOf, withText } from "./lib/page.mjs";

const SERVICE = "app.pellarion.desktop";
const TOKEN = "e2e-connector-token-4b1f";

const connectorRow = (name) =>
  By.css(`[data-testid="connector-row"][data-connector="${name}"]`);
// The add form's own button (each suggestion has an "Add" of its own).
const ADD_BUTTON = By.xpath(
  `//input[@id="field-token-header"]/following::button[1]`,
);
const inside = (tag, text) =>
  By.xpath(`.//${tag}[normalize-space()=${literal(text)}]`);

describe("connectors through the real app", () => {
  let app;
  let keyring;
  let certificate;
  let server;
  let silent;

  const { call, click, find, gone } = pageOf(() => app);
  const driver = () => app.driver;
  const open = (path) => driver().get(`pellarion://app${path}`);
  const within = (parent, locator) =>
    driver().wait(
      async () => (await (await find(parent)).findElements(locator))[0] ?? null,
      WAIT_MS,
      String(locator),
    );
  const type = async (label, text) => {
    const field = await find(
      By.xpath(
        `//label[normalize-space()=${literal(label)}]/following::input[1]`,
      ),
    );
    await field.click();
    await driver().actions().sendKeys(text).perform();
  };

  before(async () => {
    keyring = await startKeyring();
    certificate = await makeCertificate();
    server = await startMcpServer(certificate, [
      "--tools",
      "search,fetch,cite,summarise,a__b",
      "--page-size",
      "2",
    ]);
    silent = await startMcpServer(certificate, ["--mode", "silent"]);
    app = await launch(PRODUCT, {
      env: { ...keyring.env, ...routeEnv(certificate, [server, silent]) },
    });
  });
  after(async () => {
    await app?.close();
    server?.stop();
    silent?.stop();
    await certificate?.remove();
    await keyring?.stop();
  });

  test("empty: both suggestions, no connectors, and None as the corpus mode", async () => {
    await open("/settings/corpus");
    await find(withText("h2", "Legal corpus"));
    await find(
      withText(
        "p",
        "No connectors yet. A firm with its own legal database can point Pellarion at it here.",
      ),
    );
    await find(By.css('[aria-label="Add CourtListener"]'));
    await find(By.css('[aria-label="Add CanLII"]'));
    assert.equal(
      await (await find(By.css('input[aria-label="None"]'))).isSelected(),
      true,
    );
  });

  test("a refused address is said as the native side says it, and the form keeps it", async () => {
    await type("Name", "firm-dms");
    await type("Address", "http://dms.example/mcp");
    await click(ADD_BUTTON);
    const refusal =
      "that is a plain http:// address, so anything sent to it travels unencrypted. An MCP connector must be an https:// address on a host that is not this machine.";
    await find(withText("p", refusal));
    assert.deepEqual(await call("list_connectors", {}), []);
  });

  test("add, set its token, check it and see every page of its tools", async () => {
    // The form kept the refused address: replace it as a user does.
    const address = await find(
      By.xpath(`//label[normalize-space()="Address"]/following::input[1]`),
    );
    await address.click();
    await driver()
      .actions()
      .keyDown(Key.CONTROL)
      .sendKeys("a")
      .keyUp(Key.CONTROL)
      .sendKeys(Key.BACK_SPACE)
      .perform();
    await type("Address", server.url);
    await click(ADD_BUTTON);
    await find(connectorRow("firm-dms"));

    const field = await within(
      connectorRow("firm-dms"),
      By.css('input[aria-label="Token for firm-dms"]'),
    );
    await field.click();
    await driver().actions().sendKeys(TOKEN).perform();
    await (
      await within(connectorRow("firm-dms"), inside("button", "Save token"))
    ).click();
    await within(connectorRow("firm-dms"), inside("span", "Token saved"));
    assert.equal(await field.getAttribute("value"), "");
    assert.equal(await keyring.lookup(SERVICE, "mcp:firm-dms"), TOKEN);

    await (
      await within(connectorRow("firm-dms"), inside("button", "Check it"))
    ).click();
    await within(connectorRow("firm-dms"), inside("span", "firm-dms__a__b"));
    const tools = await (
      await find(By.css('[data-testid="connector-tools"]'))
    ).findElements(By.css("li"));
    assert.deepEqual(await Promise.all(tools.map((li) => li.getText())), [
      "firm-dms__search",
      "firm-dms__fetch",
      "firm-dms__cite",
      "firm-dms__summarise",
      "firm-dms__a__b",
    ]);
    await scanAccessibility(app, "legal corpus with a checked connector");
    const requests = await server.requests();
    assert.equal(requests.filter((r) => r.rpc === "tools/list").length, 3);
    assert.ok(requests.every((r) => r.authorization === `Bearer ${TOKEN}`));
  });

  test("a server that does not answer: checking, then the failure in its row", async () => {
    await call("add_connector", {
      name: "quiet",
      url: silent.url,
      tokenHeader: null,
    });
    await open("/settings/corpus");
    await (
      await within(connectorRow("quiet"), inside("button", "Check it"))
    ).click();
    await within(connectorRow("quiet"), inside("button", "Checking…"));
    // The start-up is given 10 s.
    await driver().wait(
      async () =>
        (await (await find(connectorRow("quiet"))).getText()).includes(
          "Could not reach it: could not connect to MCP server 'quiet': no answer within 10 s",
        ),
      20_000,
      "the check's failure",
    );
    assert.equal((await silent.requests()).length, 1);
    await (
      await within(connectorRow("quiet"), inside("button", "Remove"))
    ).click();
    await gone(connectorRow("quiet"));
  });

  test("switch off, then remove: the row and its token go", async () => {
    const box = await within(
      connectorRow("firm-dms"),
      By.css('input[type="checkbox"]'),
    );
    await box.click();
    await driver().wait(
      async () => (await call("list_connectors", {}))[0]?.enabled === false,
      WAIT_MS,
      "switched off",
    );
    // The row shows the stored switch once the list is read again.
    await driver().wait(
      async () => !(await box.isSelected()),
      WAIT_MS,
      "the box unticked",
    );
    await (
      await within(connectorRow("firm-dms"), inside("button", "Remove"))
    ).click();
    await gone(connectorRow("firm-dms"));
    assert.equal(await keyring.lookup(SERVICE, "mcp:firm-dms"), null);
    await find(
      withText(
        "p",
        "No connectors yet. A firm with its own legal database can point Pellarion at it here.",
      ),
    );
  });

  test("a registry that cannot be read is said in place", async () => {
    await writeFile(
      join(app.dataHome, SERVICE, "connectors.json"),
      "{ not json",
    );
    await open("/settings/corpus");
    await driver().wait(
      async () =>
        (await driver().findElement(By.css("body")).getText()).includes(
          "Could not read your connectors: could not read the connector registry: ",
        ),
      30_000,
      "the list's failure",
    );
    await find(By.css('[aria-label="Add CanLII"]'));
  });
});
