// The blank admission form: a dialog to choose the background, then the form laid out off-screen
// with the school's particulars, rendered (html2canvas) and saved as a one-page PDF (jsPDF).
(function () {
  'use strict';

  const SWATCHES = [
    ['White', '#ffffff'],
    ['Sky Blue', '#e8f4fd'],
    ['Cream', '#fff9e6'],
    ['Mint', '#edf7ed'],
    ['Lavender', '#fdf0fb'],
  ];
  const BOX_WIDTH = 794; // px, padding included
  // The image is placed 190 mm wide with 10 mm all round; a form this tall fills an A4 page exactly.
  const BOX_HEIGHT = (BOX_WIDTH * 277) / 190;

  let chosenColour = '#ffffff';
  let busy = false;

  const dialog = pageDialog(document.getElementById('admissionModal'));
  const swatchRow = document.getElementById('swatches');

  const el = window.makeElement;

  function drawSwatches() {
    swatchRow.replaceChildren();
    SWATCHES.forEach(function (s) {
      const b = el('button', 'swatch' + (s[1] === chosenColour ? ' chosen' : ''));
      b.type = 'button';
      b.dataset.colour = s[1];
      b.setAttribute('aria-pressed', s[1] === chosenColour ? 'true' : 'false');
      const chip = el('span', 'swatch-chip');
      chip.style.background = s[1];
      b.appendChild(chip);
      b.appendChild(el('span', 'swatch-name', s[0]));
      b.addEventListener('click', function () {
        chosenColour = s[1];
        drawSwatches();
      });
      swatchRow.appendChild(b);
    });
  }

  function openAdmissionFormModal() {
    drawSwatches();
    dialog.open();
  }

  function closeAdmissionModal() {
    dialog.close();
  }

  function field(label, width) {
    const f = el('div', 'af-field');
    f.style.flexBasis = width + '%';
    f.style.maxWidth = width + '%';
    f.appendChild(el('div', 'af-label', label));
    f.appendChild(el('div', 'af-line'));
    return f;
  }

  function fields(list, className) {
    const row = el('div', 'af-fields' + (className ? ' ' + className : ''));
    list.forEach(function (f) {
      row.appendChild(field(f[0], f[1]));
    });
    return row;
  }

  function sectionBar(icon, title) {
    const bar = el('div', 'af-bar');
    bar.appendChild(el('span', 'af-bar-icon', icon));
    bar.appendChild(el('span', null, title));
    return bar;
  }

  function parentBox(title) {
    const box = el('div', 'af-parent');
    box.appendChild(el('div', 'af-parent-title', title));
    box.appendChild(
      fields([
        ['Name', 100],
        ['Occupation', 55],
        ['Education', 40],
        ['Phone', 100],
      ]),
    );
    return box;
  }

  // The form as laid out for the PDF; school values go in as text, the logo only as an image data URL.
  function buildForm(school, colour) {
    const box = el('div', 'af-box');
    box.style.background = colour;
    box.style.width = BOX_WIDTH + 'px';
    box.style.minHeight = BOX_HEIGHT + 'px';
    const frame = el('div', 'af-frame');
    box.appendChild(frame);

    const head = el('div', 'af-head');
    if (school.logo.indexOf('data:image/') === 0) {
      const logo = el('img', 'af-logo');
      logo.src = school.logo;
      logo.alt = '';
      head.appendChild(logo);
    } else {
      head.appendChild(el('div', 'af-logo af-logo-empty', '🏫'));
    }
    const title = el('div', 'af-title');
    title.appendChild(el('div', 'af-school', school.name.toUpperCase()));
    let addr = school.address;
    if (school.contact1) addr += ' | 📞 ' + school.contact1;
    title.appendChild(el('div', 'af-address', addr));
    title.appendChild(el('div', 'af-form-name', 'Student Admission Form'));
    head.appendChild(title);
    head.appendChild(el('div', 'af-head-balance'));
    frame.appendChild(head);

    frame.appendChild(sectionBar('👤', 'STUDENT INFORMATION'));
    const student = el('div', 'af-student');
    student.appendChild(
      fields([
        ['Full Name of Student *', 100],
        ["Father's Name *", 50],
        ["Mother's Name *", 47],
        ['Date of Birth *', 30],
        ['Gender *', 18],
        ['Nationality *', 23],
        ['Caste Category', 20],
        ['Aadhar No *', 30],
        ['Mother Tongue', 22],
        ['Class Applied for', 21],
      ]),
    );
    const photo = el('div', 'af-photo');
    photo.appendChild(el('div', 'af-photo-box'));
    photo.appendChild(el('div', 'af-photo-caption', 'Student Photo'));
    student.appendChild(photo);
    frame.appendChild(student);

    frame.appendChild(sectionBar('🏫', 'PREVIOUS SCHOOL DETAILS'));
    frame.appendChild(
      fields([
        ['Last School Attended', 65],
        ['Last Class', 32],
        ['TC Number', 32],
      ]),
    );

    frame.appendChild(sectionBar('👨‍👩‍👧', "PARENTS' INFORMATION"));
    const parents = el('div', 'af-parents');
    parents.appendChild(parentBox('Father'));
    parents.appendChild(parentBox('Mother'));
    frame.appendChild(parents);
    frame.appendChild(
      fields([
        ['Residential Address', 65],
        ['Email', 32],
      ]),
    );

    frame.appendChild(sectionBar('🏥', 'HEALTH INFORMATION'));
    frame.appendChild(
      fields([
        ['Does student need special attention? (NO/YES), If yes, Describe.', 79],
        ['Blood Group', 18],
      ]),
    );

    const decl = el('div', 'af-declaration');
    decl.appendChild(el('b', null, 'Declaration:'));
    decl.appendChild(
      el(
        'p',
        null,
        'I/We hereby declare that the above information is true and correct to the best of my/our knowledge.',
      ),
    );
    decl.appendChild(el('p', null, 'I/We agree to abide by the rules and regulations of the school.'));
    frame.appendChild(decl);

    const signs = el('div', 'af-signs');
    ["Parent's Signature", "Student's Signature", 'Principal / Director'].forEach(function (t) {
      const s = el('div', 'af-sign');
      s.appendChild(el('div', 'af-sign-line'));
      s.appendChild(el('div', 'af-sign-caption', t));
      signs.appendChild(s);
    });
    frame.appendChild(signs);

    const office = el('div', 'af-office');
    office.appendChild(el('div', 'af-office-title', 'For Office Use Only'));
    office.appendChild(
      fields(
        [
          ['Admission No.', 15],
          ['Class', 15],
          ['Roll No.', 15],
          ['SR No.', 15],
          ['Total Fee (₹)', 15],
          ['Verified By', 17],
        ],
        'af-office-fields',
      ),
    );
    frame.appendChild(office);
    return box;
  }

  function schoolParticulars(info) {
    const text = function (v) {
      return v === undefined || v === null ? '' : String(v);
    };
    info = info || {};
    return {
      name: text(info.name).trim() || 'School Name',
      address: text(info.address),
      contact1: text(info.contact1),
      logo: text(info.logo),
    };
  }

  function admissionFileName(schoolName) {
    return 'AdmissionForm_' + schoolName.replace(/\s+/g, '_') + '.pdf';
  }

  function downloadAdmissionPDF() {
    if (busy) return Promise.resolve();
    busy = true;
    const colour = chosenColour || '#ffffff';
    let holder = null;
    closeAdmissionModal();
    showToast('PDF is generating...', 'info', 8000);
    return loadSchoolInfo()
      .then(function (info) {
        const school = schoolParticulars(info);
        holder = el('div', 'af-holder');
        holder.appendChild(buildForm(school, colour));
        document.body.appendChild(holder);
        const box = holder.firstChild;
        const logo = box.querySelector('img');
        const ready = logo && logo.decode ? logo.decode().catch(function () {}) : Promise.resolve();
        return ready
          .then(function () {
            return document.fonts ? document.fonts.ready : null;
          })
          .then(function () {
            return window.html2canvas(box, {
              scale: 2,
              backgroundColor: colour,
              logging: false,
              useCORS: false,
            });
          })
          .then(function (canvas) {
            const image = canvas.toDataURL('image/jpeg', 0.92);
            const height = (190 * canvas.height) / canvas.width;
            const pdf = new window.jspdf.jsPDF({
              orientation: 'portrait',
              unit: 'mm',
              format: [210, height + 20],
            });
            pdf.addImage(image, 'JPEG', 10, 10, 190, height);
            pdf.save(admissionFileName(school.name));
            showToast('✅ PDF has been downloaded!');
          });
      })
      .catch(function (err) {
        console.error('Admission form PDF:', err);
        showToast('PDF error: ' + escapeHtml(err && err.message ? err.message : String(err)), 'error');
      })
      .then(function () {
        if (holder) holder.remove();
        busy = false;
      });
  }

  document.getElementById('admissionFormBtn').addEventListener('click', openAdmissionFormModal);
  document.getElementById('admissionDownload').addEventListener('click', downloadAdmissionPDF);

  Object.assign(window, {
    openAdmissionFormModal: openAdmissionFormModal,
    closeAdmissionModal: closeAdmissionModal,
    downloadAdmissionPDF: downloadAdmissionPDF,
    admissionFileName: admissionFileName,
  });
})();
