// What a page does the same way in every engine, on top of the one call each
// engine's client has its own way of making: evaluate(f, arg), which runs
// f(arg) in the page and gives its value.

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class TPageBase {
  // Calls `f(arg)` in the page until it returns something true, which it
  // returns; fails after `timeout` ms.
  async waitForFunction(f, arg, timeout) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(f, arg);
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`waited ${timeout / 1000} s in vain for ${f}`);
      await sleep(10);
    }
  }

  title() {
    return this.evaluate(() => document.title);
  }
}
