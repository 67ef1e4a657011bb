// Reports, the pieces every report is drawn with: the bordered box under its heading band, tables
// and rows (values as text), pills and bars, and the drawing of a long table a batch per frame
// (all of it at once before printing).
(function () {
  'use strict';

  // A long table's first rows are drawn at once, the rest a batch per frame.
  const FIRST_ROWS = 60;
  const ROWS_PER_BATCH = 250;

  const el = window.makeElement;
  function $(id) {
    return document.getElementById(id);
  }

  let schoolInfo = null;
  let pendingRows = null; // {rows, body, make, next}: rows still to be drawn

  function today() {
    const d = new Date();
    return d.getDate() + '/' + (d.getMonth() + 1) + '/' + d.getFullYear();
  }

  // The bordered box of every report: the band with the title, the school and the day, and a
  // print button; the report's content goes in the returned body.
  function header(title, printReport) {
    const box = el('div', 'report-box');
    const band = el('div', 'report-band');
    const heading = el('div', 'report-band-text');
    heading.appendChild(el('div', 'report-title', title));
    const school = (schoolInfo && schoolInfo.name) || '';
    heading.appendChild(el('div', 'report-meta', (school ? school + ' · ' : '') + 'Generated: ' + today()));
    const print = el('button', 'btn btn-sm report-band-print', '🖨️ Print');
    print.type = 'button';
    print.addEventListener('click', printReport);
    band.appendChild(heading);
    band.appendChild(print);
    const body = el('div', 'report-body');
    box.appendChild(band);
    box.appendChild(body);
    return { box: box, body: body };
  }

  function table(headings, className) {
    const wrap = el('div', 'table-wrap');
    const t = el('table', 'report-table' + (className ? ' ' + className : ''));
    const head = el('tr');
    headings.forEach(function (h) {
      const th = el('th', typeof h === 'string' ? '' : h[1], typeof h === 'string' ? h : h[0]);
      head.appendChild(th);
    });
    const thead = el('thead');
    thead.appendChild(head);
    const tbody = el('tbody');
    t.appendChild(thead);
    t.appendChild(tbody);
    wrap.appendChild(t);
    return { wrap: wrap, body: tbody };
  }

  // A row of cells: each a text, or a node, or [text, className].
  function row(cells, className) {
    const tr = el('tr', className || '');
    cells.forEach(function (c) {
      if (c instanceof Node) {
        const td = el('td');
        td.appendChild(c);
        tr.appendChild(td);
      } else if (Array.isArray(c)) {
        tr.appendChild(el('td', c[1], String(c[0])));
      } else {
        tr.appendChild(el('td', '', String(c)));
      }
    });
    return tr;
  }

  function pill(text, colour) {
    return el('span', 'pill pill-' + colour, text);
  }

  function bar(percent, className) {
    const track = el('div', 'report-bar ' + (className || ''));
    const fill = el('div', 'report-bar-fill');
    fill.style.width = Math.max(0, Math.min(percent, 100)) + '%';
    track.appendChild(fill);
    return track;
  }

  // The paper a printed report asks for: the register's ten columns need A4 across; the other
  // reports leave it to the print dialog.
  const paper = document.createElement('style');
  paper.id = 'reportPaper';
  document.head.appendChild(paper);

  function show(node, paperSize) {
    paper.textContent = paperSize ? '@page { size: ' + paperSize + '; margin: 10mm; }' : '';
    pendingRows = null;
    const area = $('reportArea');
    area.textContent = '';
    if (node) area.appendChild(node);
  }

  // Draws a long table's rows: the first at once, the rest a batch at a time after each paint, so
  // the first rows show without waiting for thousands behind them.
  function drawRows(tbody, rows, makeRow) {
    const first = Math.min(FIRST_ROWS, rows.length);
    for (let i = 0; i < first; i++) tbody.appendChild(makeRow(rows[i], i));
    if (first < rows.length) {
      pendingRows = { rows: rows, body: tbody, make: makeRow, next: first };
      afterPaint(drawMoreRows);
    }
  }

  function afterPaint(fn) {
    requestAnimationFrame(function () {
      setTimeout(fn, 0);
    });
  }

  function drawMoreRows() {
    const job = pendingRows;
    if (!job) return;
    const end = Math.min(job.next + ROWS_PER_BATCH, job.rows.length);
    const part = document.createDocumentFragment();
    for (let i = job.next; i < end; i++) part.appendChild(job.make(job.rows[i], i));
    job.body.appendChild(part);
    job.next = end;
    if (end >= job.rows.length) pendingRows = null;
    else afterPaint(drawMoreRows);
  }

  function drawAllRows() {
    while (pendingRows) drawMoreRows();
  }

  window.reportView = {
    header: header,
    table: table,
    row: row,
    pill: pill,
    bar: bar,
    show: show,
    drawRows: drawRows,
    drawAllRows: drawAllRows,
    setSchool: function (info) {
      schoolInfo = info;
    },
  };
})();
