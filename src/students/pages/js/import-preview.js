// Import of students, the preview step: what the import would add, update and skip, the classes
// it may create, the first rows and the rows it cannot take. drawImportPreview(p) draws what
// previewStudentImport answered; importCount and importPlural spell the import's numbers.
(function () {
  'use strict';

  const el = window.makeElement;
  function $(id) {
    return document.getElementById(id);
  }

  function count(n) {
    return Number(n).toLocaleString('en-IN');
  }

  function plural(n, one, many) {
    return count(n) + ' ' + (n === 1 ? one : many);
  }

  function drawImportPreview(p) {
    const counts = $('importCounts');
    counts.replaceChildren(
      el('span', 'pill pill-green', plural(p.adding, 'to add', 'to add')),
      el('span', 'pill pill-blue', plural(p.updating, 'to update', 'to update')),
      el('span', 'pill import-pill-grey', plural(p.skipping, 'already there', 'already there')),
      el(
        'span',
        'pill ' + (p.errorCount ? 'pill-red' : 'pill-grey'),
        plural(p.errorCount, 'bad row', 'bad rows'),
      ),
    );

    const classes = $('importClasses');
    const ticked = {};
    classes.querySelectorAll('input:checked').forEach(function (b) {
      ticked[b.value] = true;
    });
    classes.replaceChildren();
    p.newClasses.forEach(function (c) {
      const label = el('label', 'import-class');
      const box = el('input');
      box.type = 'checkbox';
      box.value = c.name;
      box.checked = c.create;
      label.appendChild(box);
      label.appendChild(
        el('span', null, 'Create class ' + c.name + ' (' + plural(c.rows, 'row', 'rows') + ')'),
      );
      classes.appendChild(label);
    });
    $('importClassesBox').classList.toggle('hidden', p.newClasses.length === 0);

    const first = $('importFirst');
    first.replaceChildren();
    if (p.first.length === 0) {
      const tr = el('tr');
      const td = el('td', 'import-none', 'No row of the file can be imported as it stands.');
      td.colSpan = 8;
      tr.appendChild(td);
      first.appendChild(tr);
    }
    p.first.forEach(function (s) {
      const tr = el('tr');
      tr.appendChild(el('td', 'mono', String(s.line)));
      const name = el('td', 'student-name', s.name);
      if (s.action === 'update') name.appendChild(el('span', 'pill pill-blue import-tag', 'update'));
      tr.appendChild(name);
      tr.appendChild(el('td', null, s.className + (s.section ? ' - ' + s.section : '')));
      tr.appendChild(el('td', null, s.rollNo));
      tr.appendChild(el('td', null, s.gender));
      tr.appendChild(el('td', 'nowrap', formatDate(s.dob)));
      tr.appendChild(el('td', 'mono', s.phone));
      tr.appendChild(el('td', null, s.fatherName));
      first.appendChild(tr);
    });

    drawLines($('importErrors'), p.errors, p.errorCount);
    $('importErrorsTitle').textContent =
      'Rows that cannot be imported (' +
      count(p.errorCount) +
      ')' +
      (p.errorCount ? ' — they will be skipped' : '');
    $('importErrorsBox').classList.toggle('hidden', p.errorCount === 0);
    drawLines($('importDups'), p.duplicates, p.duplicates.length);
    $('importDupsBox').classList.toggle('hidden', p.duplicates.length === 0);
  }

  function drawLines(list, lines, total) {
    list.replaceChildren();
    lines.forEach(function (e) {
      const li = el('li');
      li.appendChild(el('span', 'import-line', 'Line ' + e.line));
      li.appendChild(el('span', 'import-reason', (e.name ? e.name + ': ' : '') + e.reason));
      list.appendChild(li);
    });
    if (total > lines.length)
      list.appendChild(el('li', 'import-more', '… and ' + count(total - lines.length) + ' more'));
  }

  window.importCount = count;
  window.importPlural = plural;
  window.drawImportPreview = drawImportPreview;
})();
