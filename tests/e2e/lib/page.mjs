// What the end-to-end tests do with the page of a launched app: wait for an
// element and click it, wait until one is gone, and call a command expecting
// it to succeed. `current()` gives the app of the moment, since a test that
// restarts replaces it.

import assert from "node:assert/strict";

import { By, until } from "selenium-webdriver";

import { invoke } from "./app.mjs";

export const WAIT_MS = 10_000;

// An XPath string literal for any text (quotes included).
export function literal(text) {
  if (!text.includes("'")) return `'${text}'`;
  return `concat('${text.split("'").join(`', "'", '`)}')`;
}

export const withText = (tag, text) => By.xpath(`//${tag}[normalize-space()=${literal(text)}]`);

export function pageOf(current) {
  const find = async (locator) => {
    const { driver } = current();
    const element = await driver.wait(until.elementLocated(locator), WAIT_MS, String(locator));
    await driver.wait(until.elementIsVisible(element), WAIT_MS, String(locator));
    return element;
  };
  return {
    find,
    click: async (locator) => (await find(locator)).click(),
    // An element that goes away while the driver collects the matches is
    // reported stale; that is a look taken too early, so look again.
    gone: (locator) => {
      const { driver } = current();
      return driver.wait(
        () =>
          driver.findElements(locator).then(
            (found) => found.length === 0,
            () => false,
          ),
        WAIT_MS,
        String(locator),
      );
    },
    call: async (cmd, args) => {
      const answer = await invoke(current(), cmd, args);
      assert.equal(answer.ok, true, `${cmd}: ${answer.error}`);
      return answer.value;
    },
  };
}
