// Settings end to end, through the real window: the first-run screen, a key
// verified against the fake provider and stored in a private gnome-keyring,
// a refused key, the routing planner, the settings of each section across a
// restart, the status counts, the activity list, and no key left in the log
// or the page.

import assert from "node:assert/strict";
import { copyFile, mkdtemp, readdir, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { By, Key, until } from "selenium-webdriver";

import { PRODUCT, launch } from "./lib/app.mjs";
import { startFakeProvider } from "./lib/fake-provider.mjs";
import { startKeyring } from "./lib/keyring.mjs";
import { WAIT_MS, literal, pageOf, withText } from "./lib/page.mjs";

const FIXTURES = join(dirname(fileURLToPath(import.meta.url)), "..", "fixtures", "documents");
const SERVICE = "app.pellarion.desktop";
const WRONG_KEY = "sk-wrong-e2e-51c2";
const RIGHT_KEY = "sk-right-e2e-9d7f";

// Neither a key nor a route from the environment of whoever runs the tests.
const CLEAN_ENV = Object.fromEntries(
  [
    "ANTHROPIC_API_KEY",
    "GEMINI_API_KEY",
    "OPENAI_API_KEY",
    "FIREWORKS_API_KEY",
    "PELLARION_PROVIDER",
    "PELLARION_MODEL",
  ].map((name) => [name, undefined]),
);

const OPENAI_MODELS = {
  data: [{ id: "gpt-fast" }, { id: "gpt-big" }, { id: "gpt-embedding-1" }],
};

// The row of one provider's key on the keys card.
const keyRow = (provider) => By.css(`[data-testid="key-row"][data-provider="${provider}"]`);
const routingRow = (role) => By.css(`[data-testid="routing-row"][data-role="${role}"]`);
// `withText` below another element.
const inside = (tag, text) => By.xpath(`.//${tag}[normalize-space()=${literal(text)}]`);
const tierCard = (name) => By.xpath(`//label[.//span[normalize-space()=${literal(name)}]]`);

describe("settings through the real app", () => {
  let app;
  let keyring;
  let fake;
  let folder;
  let env;

  const { call, click, find } = pageOf(() => app);
  const driver = () => app.driver;
  const open = (path) => driver().get(`pellarion://app${path}`);
  const within = async (parent, locator) => {
    const element = await driver().wait(
      async () => {
        const found = await (await find(parent)).findElements(locator);
        return found[0] ?? null;
      },
      WAIT_MS,
      String(locator),
    );
    return element;
  };
  const choose = async (select, text) => {
    const element = await find(select);
    await driver().wait(until.elementIsEnabled(element), WAIT_MS, `${select} enabled`);
    await element.findElement(By.xpath(`.//option[normalize-space()=${literal(text)}]`)).click();
  };
  // The driver refuses to type into a password field by reference; typing
  // into the focused field, as a user does, works.
  const paste = async (field, text) => {
    await field.click();
    await driver().actions().sendKeys(text).perform();
  };
  const waitForPath = (path) =>
    driver().wait(async () => new URL(await driver().getCurrentUrl()).pathname === path, WAIT_MS, `path ${path}`);

  before(async () => {
    keyring = await startKeyring();
    fake = await startFakeProvider();
    folder = await mkdtemp(join(tmpdir(), "pellarion-settings-folder-"));
    await copyFile(join(FIXTURES, "memo.pdf"), join(folder, "Memo.pdf"));
    env = { ...CLEAN_ENV, ...keyring.env, ...fake.env };
  });
  after(async () => {
    await app?.close();
    fake?.stop();
    await keyring?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  test("the first launch shows the first-run screen at once, and the empty record", async (t) => {
    app = await launch(PRODUCT, { env });
    // Measured in the page: from the start of its navigation, when the window
    // began loading it, to the first frame that shows the first-run screen.
    const shownAt = await driver().executeAsyncScript(`
      const done = arguments[0];
      const look = () => {
        const heading = [...document.querySelectorAll("h1")].find(
          (h) => h.textContent === "Your documents stay on this machine.");
        if (heading) done(performance.now()); else requestAnimationFrame(look);
      };
      look();`);
    t.diagnostic(`first-run screen shown ${Math.round(shownAt)} ms after the page began loading`);
    await find(withText("h1", "Your documents stay on this machine."));

    await open("/settings/activity");
    await find(withText("p", "Nothing has happened yet."));
    await open("/settings/status");
    await find(withText("h3", "Your record on this computer"));
    for (const count of ["matters", "documents", "drafts", "tables", "workflows", "events"]) {
      assert.equal(await (await find(By.css(`[data-testid="count-${count}"]`))).getText(), "0", count);
    }
    await find(withText("span", "Not ready"));
  });

  test("a refused key shows the refusal; a verified one is stored in the keyring and the app moves on", async () => {
    await fake.script("GET /openai/models", [
      {
        status: 401,
        json: { error: { message: "Incorrect API key provided" } },
      },
      { delay_ms: 1500, json: OPENAI_MODELS },
      { repeat: true, json: OPENAI_MODELS },
    ]);
    await open("/");
    const field = await find(By.id("provider-key-openai"));
    await paste(field, WRONG_KEY);
    await (await within(keyRow("openai"), inside("button", "Save key"))).click();
    await find(
      withText("div", "Couldn't save: key verification failed for provider: openai: Incorrect API key provided"),
    );
    // The refused key stays in its field, to be corrected there.
    assert.equal(await field.getAttribute("value"), WRONG_KEY);
    assert.equal(await keyring.lookup(SERVICE, "openai"), null);

    // Enter in the field sends the key, as the button did; the typed key
    // goes from the field once it is saved.
    await field.click();
    await driver().actions().keyDown(Key.CONTROL).sendKeys("a").keyUp(Key.CONTROL).perform();
    await driver().actions().sendKeys(RIGHT_KEY + Key.ENTER).perform();
    await find(withText("button", "Verifying…"));
    // (The screen moves on to the roster once the key is stored; a field
    // already gone holds nothing either.)
    await driver().wait(
      () => field.getAttribute("value").then((value) => value === "", () => true),
      WAIT_MS,
      "the saved key left its field",
    );
    await waitForPath("/matters");
    assert.equal(await keyring.lookup(SERVICE, "openai"), RIGHT_KEY);
    const sent = (await fake.requests()).map(
      (r) => r.headers.find(([name]) => name.toLowerCase() === "authorization")?.[1],
    );
    assert.deepEqual(sent, [`Bearer ${WRONG_KEY}`, `Bearer ${RIGHT_KEY}`]);
    const states = await call("list_provider_key_states", {});
    assert.deepEqual(states[2], {
      provider: "openai",
      status: { status: "set", source: "keychain" },
    });
  });

  test("Route them lands at the routing, whose pickers without a provider do not say they are loading", async () => {
    await open("/matters");
    await click(By.xpath("//*[@data-readiness='unrouted']//a[normalize-space()='Route them']"));
    await waitForPath("/settings/model-access");
    const heading = await find(withText("h2", "Route each job"));
    await driver().wait(
      () =>
        driver().executeScript(
          `const area = document.querySelector("[data-testid=settings-section]").getBoundingClientRect();
           const top = arguments[0].getBoundingClientRect().top;
           return top >= area.top && top < area.top + 80;`,
          heading,
        ),
      WAIT_MS,
      "the routing section is not at the top of the settings area",
    );
    assert.ok(
      await driver().executeScript('return document.querySelector("[data-testid=settings-section]").scrollTop > 0'),
      "the page did not move to the routing",
    );
    const picker = await within(routingRow("conversation"), By.css("select[aria-label^='Model for']"));
    assert.equal(await picker.isEnabled(), false);
    assert.equal(await (await picker.findElement(By.css("option"))).getText(), "Choose a model…");
  });

  test("the planner proposes routes from the provider, and saving them routes the jobs", async () => {
    await open("/settings/model-access");
    await find(withText("h2", "Route each job"));
    await choose(By.css('[aria-label="Planner model"]'), "gpt-big");

    await fake.script("POST /openai/chat/completions", [
      {
        status: 400,
        json: { error: { message: "The model `gpt-big` does not exist" } },
      },
      {
        sse: [
          {
            choices: [
              {
                delta: {
                  content: "conversation\tgpt-fast\tquick replies\nextraction\tgpt-fast\tcheap",
                },
              },
            ],
          },
          {
            choices: [
              {
                delta: {
                  content: " at volume\ndrafting\tgpt-big\tcareful prose\nreading\tgpt-embedding-1\tno\n",
                },
              },
            ],
          },
          "[DONE]",
        ],
      },
    ]);
    await click(withText("button", "Suggest models"));
    await find(By.xpath(`//p[starts-with(normalize-space(), 'Could not ask that model:')]`));
    await click(withText("button", "Suggest models"));
    await within(routingRow("drafting"), inside("span", "careful prose"));
    await click(withText("button", "Save all 3 jobs"));
    await driver().wait(
      async () => (await call("list_model_roles", {})).filter((row) => row.source === "pinned").length === 3,
      WAIT_MS,
      "three pinned routes",
    );
    const roles = await call("list_model_roles", {});
    assert.deepEqual(
      roles.map(({ role, provider, model, source }) => ({
        role,
        provider,
        model,
        source,
      })),
      [
        {
          role: "conversation",
          provider: "openai",
          model: "gpt-fast",
          source: "pinned",
        },
        {
          role: "extraction",
          provider: "openai",
          model: "gpt-fast",
          source: "pinned",
        },
        {
          role: "drafting",
          provider: "openai",
          model: "gpt-big",
          source: "pinned",
        },
        {
          role: "reading",
          provider: "",
          model: undefined,
          source: "providerDefault",
        },
      ],
    );
  });

  // The banner is about the chat job (reading stays unrouted throughout). It
  // follows each change at once: the status it reads is otherwise asked again
  // only every 15 s, so a banner that waited for that would miss these waits.
  test("the unrouted banner follows the chat job's routing at once", async () => {
    const banner = By.css("[data-readiness='unrouted']");
    const followed = (shown, what) =>
      driver().wait(async () => (await driver().findElements(banner)).length === (shown ? 1 : 0), 3_000, what);
    await open("/settings/model-access");
    await find(withText("h2", "Route each job"));
    await followed(false, "a banner while the chat job is routed");
    const provider = By.css('[aria-label="Provider for Answering questions in chat"]');
    // The same provider is chosen again by hand after Clear has reset the
    // select, on the same page: that choice must reach the model picker.
    for (let round = 0; round < 2; round++) {
      await (await within(routingRow("conversation"), inside("button", "Clear"))).sendKeys(Key.ENTER);
      await followed(true, "no banner once the chat job's route was cleared");
      await driver().wait(
        async () => driver().executeScript("return document.activeElement === arguments[0]", await find(provider)),
        3_000,
        "the keyboard left on the page once Clear was gone",
      );
      // Typed as a keyboard user chooses, into the select that kept the focus.
      await driver().actions().sendKeys("OpenAI").perform();
      await choose(By.css('[aria-label="Model for Answering questions in chat"]'), "gpt-fast");
      await (await within(routingRow("conversation"), inside("button", "Save"))).click();
      await followed(false, "the banner stayed once the chat job was routed");
    }
    const [conversation] = await call("list_model_roles", {});
    assert.deepEqual([conversation.provider, conversation.model, conversation.source], ["openai", "gpt-fast", "pinned"]);
  });

  test("Status shows the record's counts and the version; Activity lists what the test did", async () => {
    const matterId = await call("create_matter", {
      new: {
        title: "Harbour lease",
        client: "Harbour Ltd",
        governingLaw: "IN",
        jurisdictions: ["IN"],
      },
    });
    await call("trust_matter_directory", { matterId, path: folder });
    await call("attach_document", { matterId, sourcePath: "Memo.pdf" });
    const status = await call("get_system_status", {});

    await open("/settings/status");
    const count = async (name) => (await find(By.css(`[data-testid="count-${name}"]`))).getText();
    await driver().wait(async () => (await count("matters")) === "1", WAIT_MS, "one matter");
    assert.equal(await count("documents"), "1");
    assert.equal(await count("events"), String(status.storage.events));
    assert.ok(status.storage.events >= 4, `${status.storage.events} events`);
    assert.equal(await (await find(By.css('[data-testid="status-version"]'))).getText(), "0.1.0");

    await open("/settings/activity");
    const rows = async () =>
      Promise.all((await driver().findElements(By.css('[data-testid="activity-row"]'))).map((row) => row.getText()));
    await driver().wait(async () => (await rows()).length >= 3, WAIT_MS, "three activity rows");
    const texts = (await rows()).join("\n");
    assert.match(texts, /Document attached — Memo\.pdf/);
    assert.match(texts, new RegExp(`Folder chosen for this matter — ${folder.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}`));
    assert.match(texts, /Matter opened — Harbour lease/);
    // Three changes, newest first; the settings and key changes are not listed.
    assert.equal((await rows()).length, 3, texts);
    await click(By.xpath("(//a[normalize-space()='Open matter'])[1]"));
    await waitForPath(`/matters/${matterId}`);
  });

  test("the settings of every section are still shown after a restart", async () => {
    await open("/settings/model-access");
    await click(tierCard("We run it for you"));
    await find(withText("h3", "No provider key on this device"));
    await call("set_corpus_mode", { mode: "bringYourOwn" });

    await app.close({ keepData: true });
    app = await launch(PRODUCT, { home: app.home, env });
    await waitForPath("/matters");
    await open("/settings/model-access");
    await find(withText("h3", "No provider key on this device"));
    const checked = await driver().findElement(By.css('input[name="model-tier"]:checked'));
    assert.equal(await checked.getAttribute("aria-label"), "We run it for you");
    await open("/settings/privacy");
    await find(withText("p", "Proxied through Pellarion's servers."));
    await find(
      withText(
        "p",
        "Your firm's own legal database answers, not Pellarion's corpus. Your matter's documents are never sent.",
      ),
    );

    await open("/settings/model-access");
    await click(tierCard("Bring your own key"));
    await within(keyRow("openai"), inside("span", "In use — saved on this computer"));
    const model = await within(routingRow("drafting"), By.css('[aria-label="Model for Writing draft sections"]'));
    await driver().wait(async () => (await model.getAttribute("value")) === "gpt-big", WAIT_MS, "drafting route");
  });

  test("no key is left in the log or in the page", async () => {
    const logs = join(app.dataHome, SERVICE, "logs");
    const files = await readdir(logs);
    assert.ok(files.length > 0, "the app wrote a log");
    for (const file of files) {
      const text = await readFile(join(logs, file), "utf8");
      for (const key of [WRONG_KEY, RIGHT_KEY]) assert.ok(!text.includes(key), `${file} holds a key`);
    }
    for (const path of ["/", "/settings/model-access", "/settings/status"]) {
      await open(path);
      await find(By.css("main"));
      const state = await driver().executeScript(`
        const inputs = [...document.querySelectorAll("input")].map((input) => input.value);
        return [document.documentElement.outerHTML, JSON.stringify(history.state), JSON.stringify({ ...localStorage }),
                JSON.stringify({ ...sessionStorage }), ...inputs].join("\\n");`);
      for (const key of [WRONG_KEY, RIGHT_KEY]) assert.ok(!state.includes(key), `${path} holds a key`);
    }
  });
});

describe("settings when the desktop has no credential store", () => {
  let app;
  const { find } = pageOf(() => app);
  after(async () => app?.close());

  test("the first-run screen says a key cannot be stored and offers no field for one", async () => {
    app = await launch(PRODUCT, { env: CLEAN_ENV });
    await find(withText("h1", "Your documents stay on this machine."));
    const row = await find(keyRow("gemini"));
    await app.driver.wait(
      async () => (await row.getText()).includes("This computer will not let Pellarion store a key"),
      WAIT_MS,
      "the unavailable key state",
    );
    assert.equal(await (await row.findElement(By.css("input"))).isEnabled(), false);
  });
});
