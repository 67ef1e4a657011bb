// Page openings as the clerk sees them: from navigation to the frame after the one that paints the
// first 20 rows of a table. Shared by the fee and transport benchmarks.
//
// The page says when on the console, which the benchmark hears without running script in the page
// while it draws (polling would put its own work in the middle of the measured frames).

// Installed before the page's own scripts: the start of the frame after the one that paints the
// table's first 20 rows (`.student-name` cells inside the table body `bodyId`).
function watchFirstRows(bodyId) {
  window.__firstRows = null;
  new MutationObserver(function (_, observer) {
    const body = document.getElementById(bodyId);
    if (body && body.querySelectorAll('.student-name').length >= 20) {
      observer.disconnect();
      requestAnimationFrame(() =>
        requestAnimationFrame(() => {
          window.__firstRows = performance.now();
          console.log('first rows painted ' + window.__firstRows);
        }),
      );
    }
  }).observe(document, { childList: true, subtree: true });
}

async function openAndTime(page, url, count) {
  const times = [];
  for (let i = 0; i < count; i++) {
    const painted = page.waitForEvent('console', (m) => m.text().startsWith('first rows painted '));
    await page.goto(url, { waitUntil: 'commit' });
    times.push(Number((await painted).text().slice('first rows painted '.length)));
  }
  return times;
}

// Opens the page `pageName` in a new tab of `browser` after the dashboard: once in a fresh tab, 8
// times right after it, and 8 times more once the tab has settled. The tab's first seconds carry
// the browser's own start-up work for it (its first pages are stored in the disk cache and their
// compiled scripts cached), which a clerk's browser, open all day, has long finished.
async function timePageOpenings(browser, srv, pageName, bodyId, line) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.addInitScript(watchFirstRows, bodyId);
  await srv.open(page, 'index.html');
  const url = `${srv.base}/${pageName}`;
  const early = await openAndTime(page, url, 9);
  await new Promise((resolve) => setTimeout(resolve, 5000));
  const settled = await openAndTime(page, url, 8);
  await page.waitForSelector('body[data-ready="1"]', { state: 'attached' });
  console.log(
    `Page open to the first 20 rows painted, first opening in a fresh browser: ${early[0].toFixed(0)} ms`,
  );
  line('Page open to the first 20 rows painted, 8 openings right after it', early.slice(1), 0);
  line('Page open to the first 20 rows painted, 8 openings once the tab has settled (5 s on)', settled, 0);
  return page;
}

module.exports = { timePageOpenings };
