// Results & Marksheets: the engine computes a class's results and builds the marksheets as one
// document; this script keeps the choices, shows the preview and the bulk list, and turns the
// chosen students' marksheets into one PDF through the shared document path (documents.js).
(function () {
  'use strict';

  defineCommands(['getClassResults', 'getMarksheetDocument', 'getResultTerms']);

  // Page arrangements of the three outputs (mm): annual landscape pages as high as their sheet.
  const LAYOUTS = {
    landscape: { pageSize: [297, 210], margin: 8, fitHeight: true, scale: 2, quality: 0.95 },
    portrait: { pageSize: [210, 297], margin: 8, scale: 2, quality: 0.95 },
    term: { pageSize: [210, 297], margin: 8, scale: 2, quality: 0.95 },
  };

  const el = window.makeElement;
  function $(id) {
    return document.getElementById(id);
  }

  const annualFmt = radioChips('annualFmt');
  // What the page holds: the chosen class, its results for the chosen term, and the student shown.
  let classId = null;
  let term = '';
  let results = null; // {class: {id, name}, students: [...]}
  let drawSeq = 0;
  let previewSeq = 0;
  // One PDF at a time, whichever button started it.
  const pdfGuard = saveGuard();

  function getAnnualFmt() {
    return annualFmt.value() || 'landscape';
  }

  const emptyState = window.emptyState;

  function documentFor(ids, forTerm) {
    return getMarksheetDocument(classId, forTerm || term, ids, {
      format: getAnnualFmt(),
      session: $('sessionInput').value,
      today: todayLocalDate(),
      utcOffsetMinutes: utcOffsetMinutes(),
    });
  }

  // ---------- Selectors ----------

  function onClassChange() {
    const value = $('classSelect').value;
    if (!value) return Promise.resolve();
    classId = Number(value);
    if (term) return onTermChange();
    return Promise.resolve();
  }

  function onTermChange() {
    term = $('termSelect').value;
    if (!classId || !term) return Promise.resolve();
    $('annualFmtBar').classList.toggle('hidden', term !== 'annual');
    $('resultTabs').classList.remove('hidden');
    const seq = ++drawSeq;
    return getClassResults(classId, term).then(
      function (answer) {
        if (seq !== drawSeq) return null;
        results = answer;
        renderBulkList();
        return renderPreview();
      },
      function (err) {
        console.error('Results:', err);
        showToast('Could not compute the results: ' + err.message, 'error', 6000);
      },
    );
  }

  function onAnnualFmtChange() {
    if (term === 'annual' && results) return renderPreview();
    return Promise.resolve();
  }

  function switchResultTab(name) {
    document.querySelectorAll('#resultTabs .tab-btn').forEach(function (b) {
      b.classList.toggle('active', b.dataset.tab === name);
      b.setAttribute('aria-selected', b.dataset.tab === name ? 'true' : 'false');
    });
    $('tab-preview').classList.toggle('active', name === 'preview');
    $('tab-bulk').classList.toggle('active', name === 'bulk');
  }

  // ---------- Preview ----------

  function renderPreview() {
    const body = $('previewBody');
    body.replaceChildren();
    if (!results.students.length) {
      body.appendChild(emptyState('👥', 'No students in this class'));
      return Promise.resolve();
    }
    const bar = el('div', 'preview-bar');
    const group = el('div', 'form-group');
    const label = el('label', '', 'Preview student');
    label.htmlFor = 'previewStudent';
    const select = el('select');
    select.id = 'previewStudent';
    results.students.forEach(function (s) {
      const o = el('option', '', s.label);
      o.value = s.id;
      select.appendChild(o);
    });
    select.addEventListener('change', updatePreview);
    group.appendChild(label);
    group.appendChild(select);
    const single = el('button', 'btn btn-primary', '🖨️ Download Single');
    single.type = 'button';
    single.id = 'printSingleBtn';
    single.addEventListener('click', printSingle);
    const bulk = el('button', 'btn btn-outline', '📄 Download Bulk (All)');
    bulk.type = 'button';
    bulk.id = 'bulkFromPreviewBtn';
    bulk.addEventListener('click', generateBulkPrint);
    bar.appendChild(group);
    bar.appendChild(single);
    bar.appendChild(bulk);
    const sheet = el('div', 'preview-sheet');
    sheet.id = 'previewSheet';
    body.appendChild(bar);
    body.appendChild(sheet);
    return updatePreview();
  }

  // The preview's frame, made once per drawing of the preview: switching students writes the new
  // document into it, which is quicker than loading a new frame each time.
  function previewFrame(holder) {
    const existing = holder.querySelector('iframe');
    if (existing) return Promise.resolve(existing);
    const scaler = el('div', 'preview-scaler');
    const frame = el('iframe', 'preview-frame');
    frame.setAttribute('sandbox', 'allow-same-origin');
    frame.title = 'Marksheet preview';
    scaler.appendChild(frame);
    const loaded = new Promise(function (resolve) {
      frame.addEventListener('load', resolve, { once: true });
    });
    frame.srcdoc = '<!DOCTYPE html><title></title>';
    holder.replaceChildren(scaler);
    return loaded.then(function () {
      return frame;
    });
  }

  // Shows the document in the preview frame, scaled down to the width there is.
  function showDocument(holder, html) {
    return previewFrame(holder).then(function (frame) {
      const inner = frame.contentDocument;
      inner.open();
      inner.write(html);
      inner.close();
      const scaler = frame.parentNode;
      // A term card is shown alone and a little larger; an annual sheet whole, never larger.
      const card = inner.querySelector('.tc');
      const shown = card || inner.querySelector('.sheet') || inner.body;
      const sheetWidth = Math.max(inner.documentElement.scrollWidth, 794);
      const width = shown.offsetWidth;
      const height = shown.offsetHeight;
      const scale = Math.min(card ? 1.5 : 1, (holder.clientWidth - 32) / width);
      frame.style.width = sheetWidth + 'px';
      frame.style.height = inner.documentElement.scrollHeight + 'px';
      frame.style.transform = 'scale(' + scale + ')';
      scaler.style.width = Math.ceil(width * scale) + 'px';
      scaler.style.height = Math.ceil(height * scale) + 'px';
    });
  }

  function updatePreview() {
    const select = $('previewStudent');
    const holder = $('previewSheet');
    if (!select || !holder) return Promise.resolve();
    const seq = ++previewSeq;
    return documentFor([Number(select.value)])
      .then(function (doc) {
        if (seq !== previewSeq) return null;
        return showDocument(holder, doc.html);
      })
      .then(function () {
        if (seq === previewSeq) holder.dataset.studentId = select.value;
      })
      .catch(function (err) {
        console.error('Preview:', err);
        showToast('Could not build the marksheet: ' + err.message, 'error', 6000);
      });
  }

  // ---------- Bulk list ----------

  function renderBulkList() {
    const holder = $('bulkList');
    holder.replaceChildren();
    if (!results.students.length) {
      holder.appendChild(emptyState('👥', 'No students'));
      return;
    }
    const list = el('ul', 'bulk-list');
    results.students.forEach(function (s) {
      const row = el('li');
      const label = el('label', 'bulk-row');
      const box = el('input');
      box.type = 'checkbox';
      box.checked = true;
      box.dataset.id = s.id;
      const who = el('div', 'bulk-who');
      who.appendChild(el('div', 'bulk-name', s.label));
      const figures = el('div', 'bulk-figures', s.mainPct + '% · ' + s.mainGrade + ' · ');
      figures.appendChild(el('span', s.pass ? 'bulk-pass' : 'bulk-fail', s.pass ? 'PASS' : 'FAIL'));
      who.appendChild(figures);
      label.appendChild(box);
      label.appendChild(who);
      row.appendChild(label);
      list.appendChild(row);
    });
    holder.appendChild(list);
  }

  function selectAll(on) {
    document.querySelectorAll('#bulkList input[type="checkbox"]').forEach(function (b) {
      b.checked = on;
    });
  }

  // ---------- PDF ----------

  function jobLine(total) {
    const job = el('div', 'pdf-job');
    const text = el('div', 'pdf-job-text');
    text.appendChild(el('span', '', '📄 Marksheets PDF'));
    const count = el('span', 'pdf-job-count', '0 / ' + total);
    text.appendChild(count);
    const bar = el('div', 'pdf-job-bar');
    const fill = el('div', 'pdf-job-fill');
    bar.appendChild(fill);
    job.appendChild(text);
    job.appendChild(bar);
    $('pdfJobs').appendChild(job);
    return {
      progress: function (done, n) {
        count.textContent = done + ' / ' + n;
        fill.style.width = Math.round((100 * done) / n) + '%';
      },
      remove: function () {
        job.remove();
      },
    };
  }

  // Builds the students' marksheets for the term and saves them as one PDF, under the page's one
  // guard (the button that started it, when given, waits disabled). Returns at once; the returned
  // promise (for tests and callers that wait) settles when the file is saved or failed. readyCount,
  // when given, is announced as "{n} marksheets ready!" once the file is saved.
  function openPrintWindow(students, forTerm, readyCount, button) {
    const ids = students.map(function (s) {
      return s.id;
    });
    const layout = forTerm !== 'annual' ? LAYOUTS.term : LAYOUTS[getAnnualFmt()];
    return pdfGuard.run(button || null, null, function () {
      showToast('PDF is generating...', 'info', 15000);
      let job = null;
      return documentFor(ids, forTerm)
        .then(function (doc) {
          job = jobLine(doc.pages);
          return saveDocumentPdf(doc, layout, job.progress);
        })
        .then(function () {
          if (readyCount) showToast(readyCount + ' marksheets ready!');
          showToast('✅ PDF has been downloaded!');
        })
        .catch(function (err) {
          console.error('Marksheet PDF:', err);
          showToast('PDF error: ' + errorMessage(err), 'error', 6000);
        })
        .then(function () {
          if (job) job.remove();
        });
    });
  }

  function printSingle() {
    if (!results || !results.students.length) return Promise.resolve();
    const select = $('previewStudent');
    const id = select ? Number(select.value) : results.students[0].id;
    const student = results.students.filter(function (s) {
      return s.id === id;
    })[0];
    if (!student) return Promise.resolve();
    return openPrintWindow([student], term, 0, $('printSingleBtn'));
  }

  // Started by the bulk list's button or the preview's (the event names which).
  function generateBulkPrint(e) {
    if (pdfGuard.isBusy()) return Promise.resolve();
    const button = e && e.currentTarget instanceof HTMLElement ? e.currentTarget : null;
    if (!term || !results || !results.students.length) {
      showToast('Select class and term', 'error');
      return Promise.resolve();
    }
    const ticked = {};
    const boxes = document.querySelectorAll('#bulkList input[type="checkbox"]');
    boxes.forEach(function (b) {
      ticked[b.dataset.id] = b.checked;
    });
    const chosen = results.students.filter(function (s) {
      return ticked[s.id] !== false;
    });
    if (!chosen.length) {
      showToast('No student is selected', 'error');
      return Promise.resolve();
    }
    const overlay = $('bulkOverlay');
    $('bulkOverlayCount').textContent = chosen.length + ' students';
    overlay.classList.remove('hidden');
    // The overlay shows before the work starts; the PDF is then made while the page stays usable.
    return new Promise(function (resolve) {
      setTimeout(resolve, 50);
    }).then(function () {
      let made;
      try {
        made = openPrintWindow(chosen, term, chosen.length, button);
      } catch (err) {
        showToast('Error: ' + err.message, 'error');
        made = Promise.resolve();
      }
      overlay.classList.add('hidden');
      return made;
    });
  }

  // ---------- Start ----------

  function loadPage() {
    $('classSelect').addEventListener('change', onClassChange);
    $('termSelect').addEventListener('change', onTermChange);
    document.querySelectorAll('input[name="annualFmt"]').forEach(function (r) {
      r.addEventListener('change', onAnnualFmtChange);
    });
    document.querySelectorAll('#resultTabs .tab-btn').forEach(function (b) {
      b.addEventListener('click', function () {
        switchResultTab(b.dataset.tab);
      });
    });
    $('selectAllBtn').addEventListener('click', function () {
      selectAll(true);
    });
    $('deselectAllBtn').addEventListener('click', function () {
      selectAll(false);
    });
    $('bulkPrintBtn').addEventListener('click', generateBulkPrint);
    $('previewBody').appendChild(emptyState('📊', 'Select class and term', 'Preview will be shown here'));
    return Promise.all([
      getResultTerms().then(function (terms) {
        terms.forEach(function (t) {
          const o = el('option', '', t.label);
          o.value = t.value;
          $('termSelect').appendChild(o);
        });
      }),
      populateClassSelect($('classSelect')),
      sessionPreset(0).then(function (s) {
        $('sessionInput').value = s;
      }),
    ]);
  }

  Object.assign(window, {
    getAnnualFmt: getAnnualFmt,
    onClassChange: onClassChange,
    onTermChange: onTermChange,
    onAnnualFmtChange: onAnnualFmtChange,
    switchResultTab: switchResultTab,
    renderPreview: renderPreview,
    updatePreview: updatePreview,
    renderBulkList: renderBulkList,
    selectAll: selectAll,
    openPrintWindow: openPrintWindow,
    printSingle: printSingle,
    generateBulkPrint: generateBulkPrint,
  });

  startPage(loadPage, { failure: 'Could not load the results page' });
})();
