// What the browser tests share: opening a page and waiting until it has started, seeding records
// through the door, and finding toasts and the confirmation on a page.

// Every store of the record store, in the order the backup lists them.
const ALL_STORES = [
  'school',
  'students',
  'classes',
  'subjects',
  'marks',
  'otherActivities',
  'oaSubjects',
  'workingDays',
  'fees',
  'feePayments',
  'transportRoutes',
  'studentTransport',
  'transportPayments',
  'receipts',
  'promotionHistory',
];

// Waits until the page's start-up has ended: every page says so the same way (startPage).
async function waitReady(page) {
  await page.waitForSelector('body[data-ready="1"]', { state: 'attached' });
}

// Opens a page of the program from the given server (with the token's cookie, as after the opening
// address) and waits until the page is ready.
async function openPage(page, srv, name = 'index.html') {
  await srv.open(page, name);
  await waitReady(page);
}

// Empties the given stores (all of them by default).
async function clearStores(srv, stores = ALL_STORES) {
  for (const store of stores) await srv.invoke('dbClear', store);
}

// Adds one class per name, in the order given; resolves to { name: id }.
async function seedClasses(srv, names) {
  const ids = {};
  for (const name of names) ids[name] = await srv.invoke('saveClass', { name });
  return ids;
}

// The toasts holding the text, of one kind ('success', 'error', 'warning', 'info') when given.
function toast(page, text, kind) {
  return page.locator(kind ? '.toast.toast-' + kind : '.toast').filter({ hasText: text });
}

// The texts of the toasts on screen, oldest first.
function toastTexts(page) {
  return page.locator('#toastStack .toast-message').allTextContents();
}

// Keeps every toast the page shows from now on, whether or not it is still on screen when asked:
// a 3-second toast may be gone before the next one comes on a loaded machine. Resolves to a
// function that gives their texts, oldest first.
async function recordToasts(page) {
  await page.evaluate(() => {
    window.__toastLog = [];
    const seen = new WeakSet();
    new MutationObserver((changes) => {
      for (const change of changes)
        for (const node of change.addedNodes) {
          if (node.nodeType !== 1) continue;
          const toasts = node.matches('.toast') ? [node] : Array.from(node.querySelectorAll('.toast'));
          for (const t of toasts) {
            if (seen.has(t)) continue; // the new stack and its first toast come in one batch
            seen.add(t);
            window.__toastLog.push(t.querySelector('.toast-message').textContent);
          }
        }
    }).observe(document.body, { childList: true, subtree: true });
  });
  return () => page.evaluate(() => window.__toastLog.slice());
}

// The open confirmation box.
function confirmBox(page) {
  return page.locator('.confirm-box');
}

module.exports = {
  ALL_STORES,
  waitReady,
  openPage,
  clearStores,
  seedClasses,
  toast,
  toastTexts,
  recordToasts,
  confirmBox,
};
