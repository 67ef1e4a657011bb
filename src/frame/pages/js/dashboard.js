// The dashboard: sends a first start to the school profile page, otherwise shows today's figures,
// and, in amber above them, what keeps the copies of the records from being made: a second folder
// not copied to for over a week, a copy that could not be made, a daily snapshot that failed.
(function () {
  'use strict';

  window.defineCommands(['getDashboardSummary', 'secondFolderStatus']);

  const el = window.makeElement;

  function drawStats(d) {
    document.getElementById('statStudents').textContent = d.totalStudents;
    document.getElementById('statClasses').textContent = d.classes;
    document.getElementById('statSubjects').textContent = d.subjects;
    document.getElementById('statFeeCollected').textContent = d.feeCollectedText;
    document.getElementById('statDueFees').textContent = d.dueFeesText;
    fitValues();
    // Measuring started the page's own font loading; it is wider than the stand-in.
    if (document.fonts) document.fonts.ready.then(fitValues);
  }

  // An amount in crores is wider than its card at the usual size. Rather than break the number
  // over two lines, where it reads as two numbers, the value is drawn smaller until it fits.
  function fitValues() {
    document.querySelectorAll('.stat-value').forEach(function (v) {
      v.style.fontSize = '';
      let size = parseFloat(window.getComputedStyle(v).fontSize);
      while (v.scrollWidth > v.clientWidth && size > 14) {
        size -= 1;
        v.style.fontSize = size + 'px';
      }
    });
  }

  let fitting = false;
  function fitSoon() {
    if (fitting) return;
    fitting = true;
    requestAnimationFrame(function () {
      fitting = false;
      fitValues();
    });
  }
  // The cards change width with the window and when a scroll bar comes or goes; the text changes
  // width when a font arrives.
  if (window.ResizeObserver) {
    const cards = new ResizeObserver(fitSoon);
    document.querySelectorAll('.stat-card').forEach(function (c) {
      cards.observe(c);
    });
  } else {
    window.addEventListener('resize', fitSoon);
  }
  if (document.fonts) document.fonts.addEventListener('loadingdone', fitSoon);

  function drawRecent(list) {
    const body = document.getElementById('recentStudents');
    body.textContent = '';
    if (!list.length) {
      const row = el('tr', 'empty-row');
      const cell = el('td', '', 'No students registered yet. ');
      cell.colSpan = 4;
      const link = el('a', '', 'Register first student →');
      link.href = 'registration.html';
      cell.appendChild(link);
      row.appendChild(cell);
      body.appendChild(row);
      return;
    }
    list.forEach(function (s) {
      const row = el('tr');
      const name = el('td', '');
      name.appendChild(el('strong', '', s.name));
      row.appendChild(name);
      row.appendChild(el('td', '', s.className));
      row.appendChild(el('td', '', s.rollNo));
      row.appendChild(el('td', '', s.date));
      body.appendChild(row);
    });
  }

  function drawStrength(list) {
    if (!list.length) return; // the empty state stays
    const box = document.getElementById('classStrength');
    box.textContent = '';
    const wrap = el('div', 'strength-list');
    const fills = [];
    list.forEach(function (c) {
      const item = el('div', 'strength-item');
      const head = el('div', 'strength-head');
      head.appendChild(el('span', 'strength-name', c.name));
      head.appendChild(el('span', 'strength-count', c.count + ' students'));
      const track = el('div', 'strength-track');
      const fill = el('div', 'strength-fill');
      fill.setAttribute('data-percent', c.percent);
      track.appendChild(fill);
      item.appendChild(head);
      item.appendChild(track);
      wrap.appendChild(item);
      fills.push(fill);
    });
    box.appendChild(wrap);
    // Bars grow into place: set their widths once they are on screen at zero.
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        fills.forEach(function (f) {
          f.style.width = f.getAttribute('data-percent') + '%';
        });
      });
    });
  }

  // Nothing is shown while all is well, nor when no second folder is set.
  function drawSafetyLine(status) {
    const lines = [status.warning, status.problem, status.snapshotProblem].filter(function (t) {
      return !!t;
    });
    const box = document.getElementById('safetyLine');
    box.textContent = '';
    lines.forEach(function (t) {
      box.appendChild(el('div', '', '⚠️ ' + t));
    });
    if (lines.length) {
      const more = el('a', '', 'Backup & Restore →');
      more.href = 'backup-data.html';
      box.appendChild(el('div')).appendChild(more);
    }
    box.classList.toggle('hidden', !lines.length);
  }

  // A first start (no school profile yet) goes to the profile page instead; the dashboard is then
  // leaving and never becomes ready.
  function loadDashboard() {
    return window.loadSchoolInfo().then(function (profile) {
      if (!profile) {
        // Replace, so that "back" from the profile page does not return here.
        window.location.replace('school-setup.html');
        return new Promise(function () {});
      }
      const today = window.todayLocalDate();
      return Promise.all([
        window.getDashboardSummary(today, window.utcOffsetMinutes()).then(function (d) {
          document.getElementById('topbarRight').appendChild(el('span', 'topbar-date', d.dateLine));
          drawStats(d);
          drawRecent(d.recentStudents);
          drawStrength(d.classStrength);
        }),
        window.secondFolderStatus(today).then(drawSafetyLine),
      ]);
    });
  }

  window.startPage(loadDashboard, { failure: 'Could not load the dashboard' });
})();
