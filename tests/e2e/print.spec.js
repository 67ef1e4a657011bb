const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');

const srv = useServer(test);

const receipt =
  '<!doctype html><html><head><meta charset="utf-8"><title>Receipt</title></head>' +
  '<body><p id="t">₹1,500 — शुल्क रसीद</p></body></html>';

// A page with the print script, as the printing pages load it.
async function printingPage(page) {
  // The profile page: it stays put on an empty store, where the dashboard moves on to it.
  await srv.open(page, 'school-setup.html');
  await page.addScriptTag({ url: 'js/print.js' });
}

test('the pages that print load the print script', async ({ page }) => {
  for (const name of ['registration.html', 'finance.html', 'id-card.html', 'transport.html']) {
    await srv.open(page, name);
    expect(await page.evaluate(() => typeof window.openPrintHtml), name).toBe('function');
  }
});

test.describe('openPrintHtml in a browser', () => {
  test('opens the document in a popup of its own and asks to print it', async ({ page }) => {
    await printingPage(page);
    const [popup] = await Promise.all([
      page.waitForEvent('popup'),
      page.evaluate((html) => {
        const realOpen = window.open;
        window.open = function () {
          const win = realOpen.apply(window, arguments);
          window.__features = arguments[2];
          win.print = () => (window.__printed = true);
          return win;
        };
        return openPrintHtml(html);
      }, receipt),
    ]);
    await expect(popup.locator('#t')).toHaveText('₹1,500 — शुल्क रसीद');
    await expect.poll(() => page.evaluate(() => window.__printed === true)).toBe(true);
    expect(await page.evaluate(() => window.__features)).toBe('width=860,height=1050');
    await popup.screenshot({ path: test.info().outputPath('sorvint-print-popup.png') });
  });

  test('a document that prints itself is asked to print once', async ({ page }) => {
    await printingPage(page);
    await page.clock.install();
    const selfPrinting = receipt.replace(
      '</body>',
      '<script>window.printsItself = true; window.addEventListener("load", () => setTimeout(() => print(), 100));</script></body>',
    );
    const [popup] = await Promise.all([
      page.waitForEvent('popup'),
      page.evaluate((html) => {
        const realOpen = window.open;
        window.__prints = 0;
        window.open = function () {
          const win = realOpen.apply(window, arguments);
          win.print = () => window.__prints++;
          return win;
        };
        return openPrintHtml(html);
      }, selfPrinting),
    ]);
    await expect(popup.locator('#t')).toHaveText('₹1,500 — शुल्क रसीद');
    await page.clock.runFor(2000);
    expect(await page.evaluate(() => window.__prints)).toBe(1);
  });

  test('a blocked popup is named in an alert and nothing else opens', async ({ page }) => {
    await printingPage(page);
    const alerts = [];
    page.on('dialog', (d) => {
      alerts.push(d.message());
      d.accept();
    });
    let popups = 0;
    page.on('popup', () => popups++);
    await page.evaluate(async (html) => {
      window.open = () => null;
      await openPrintHtml(html);
    }, receipt);
    expect(alerts).toEqual(['Popup blocked! Browser mein popup allow karo.']);
    expect(popups).toBe(0);
  });

  test('when the popup fails the document opens through a link', async ({ page }) => {
    await printingPage(page);
    const errors = [];
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    const [popup] = await Promise.all([
      page.waitForEvent('popup'),
      page.evaluate(async (html) => {
        window.open = () => {
          throw new Error('no windows here');
        };
        await openPrintHtml(html);
      }, receipt),
    ]);
    expect(popup.url()).toMatch(/^blob:/);
    await expect(popup.locator('#t')).toHaveText('₹1,500 — शुल्क रसीद');
    expect(errors.some((e) => e.startsWith('Print window error:'))).toBe(true);
  });

  test('when the link fails too the page says so, if it can show a toast', async ({ page }) => {
    await printingPage(page);
    const outcome = await page.evaluate(async (html) => {
      window.open = () => {
        throw new Error('no windows here');
      };
      URL.createObjectURL = () => {
        throw new Error('no object addresses');
      };
      // Without the toast function the call still ends quietly.
      window.showToast = undefined;
      await openPrintHtml(html);
      const toasts = [];
      window.showToast = (message, kind) => toasts.push([message, kind]);
      await openPrintHtml(html);
      return toasts;
    }, receipt);
    expect(outcome).toEqual([['Print window open nahi ho saka', 'error']]);
  });
});
