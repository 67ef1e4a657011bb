// One order of names: every page lists classes in the engine's order, in its lists and in every
// class selector, and no page sorts them by its own rule.
const { test, expect } = require('@playwright/test');
const { useServer } = require('./server');
const { openPage, seedClasses } = require('./pages');

const srv = useServer(test);

// Letters without regard to case first, character by character: not byte order ("B" before "a"),
// not numeric order ("Class 2" before "Class 10").
const ORDER = ['a', 'B', 'class 1', 'Class 10', 'Class 2', 'KG', 'Nursery'];
const SCRAMBLED = ['Nursery', 'Class 2', 'B', 'class 1', 'KG', 'Class 10', 'a'];

// Each page: its class selectors (by id) and the list of class names it draws, if any.
const PAGES = [
  ['index.html', [], '#classStrength .strength-name'],
  ['academic.html', ['subjClass', 'subjFilter', 'oaClass', 'oaFilter'], '#classList .row-name'],
  ['registration.html', ['classId'], null],
  ['students.html', ['classFilter'], '#studentsBody .class-cell .pill'],
  ['backup-data.html', [], null],
  ['school-setup.html', [], null],
  ['result.html', ['classSelect'], null],
];

test.beforeAll(async () => {
  await srv.invoke('saveSchoolInfo', { name: 'Order School', address: 'Kota' });
  const ids = await seedClasses(srv, SCRAMBLED);
  // One student in each class, so the register shows every class once.
  for (const name of SCRAMBLED)
    await srv.invoke('dbAdd', 'students', { name: 'Student of ' + name, classId: ids[name], rollNo: '1' });
});

// Every selector on the page that offers a class: its id and the class names it offers, in order.
function classSelectors(page) {
  return page
    .locator('select')
    .evaluateAll(
      (selects, names) =>
        selects
          .filter((s) => [...s.options].some((o) => names.includes(o.textContent)))
          .map((s) => [s.id, [...s.options].filter((o) => o.value !== '').map((o) => o.textContent)]),
      ORDER,
    );
}

for (const [name, selectors, list] of PAGES) {
  test(`${name} lists classes in the one order of names`, async ({ page }) => {
    await openPage(page, srv, name);
    expect(await classSelectors(page)).toEqual(selectors.map((id) => [id, ORDER]));
    if (list) await expect(page.locator(list)).toHaveText(ORDER);
  });
}
