// How a student of the register is shown: the photo (photoSrc, photoBox) in the table and in the
// particulars, and the particulars dialog itself, every field of the record by topic with an empty
// one as a muted dash. Values reach the screen as text.
(function () {
  'use strict';

  const el = window.makeElement;

  function textOf(v) {
    return v === undefined || v === null ? '' : String(v);
  }

  function orDash(v) {
    const t = textOf(v);
    return t === '' ? '—' : t;
  }

  // An image address for a stored photo. A data URL is used as it is; anything else (a file path
  // from an older record) is asked of the program's own photo address for that student, which
  // answers only real local image files, so a network path is never fetched.
  function photoSrc(p, id) {
    const t = textOf(p);
    if (t === '') return '';
    if (t.indexOf('data:') === 0) return t;
    if (/^photo\/\d+(\?[\w=&]*)?$/.test(t)) return t;
    return id ? 'photo/' + encodeURIComponent(String(id)) : '';
  }

  function photoBox(p, id, boxClass) {
    const src = photoSrc(p, id);
    const box = el('div', boxClass);
    if (!src) {
      box.appendChild(el('span', 'photo-none', '👤'));
      return box;
    }
    const img = el('img');
    img.alt = '';
    img.loading = 'lazy';
    img.decoding = 'async';
    img.onerror = function () {
      box.replaceChildren(el('span', 'photo-none', '👤'));
    };
    img.src = src;
    box.appendChild(img);
    return box;
  }

  // One label and value of the particulars; an empty value shows a muted dash.
  function field(label, value, wide) {
    const box = el('div', 'detail-field' + (wide ? ' wide' : ''));
    box.appendChild(el('div', 'detail-label', label));
    const t = textOf(value);
    box.appendChild(t === '' ? el('div', 'detail-value muted', '—') : el('div', 'detail-value', t));
    return box;
  }

  function section(title, fields) {
    const wrap = el('section', 'detail-section');
    wrap.appendChild(el('div', 'detail-section-title', title));
    const grid = el('div', 'detail-grid');
    fields.forEach(function (f) {
      grid.appendChild(f);
    });
    wrap.appendChild(grid);
    return wrap;
  }

  // The particulars dialog of students.html: closes on the ✕, on "Close", and on the dimmed area (not
  // inside the dialog); its "Edit" runs onEdit(id) with the student shown.
  function particulars(onEdit) {
    let detailId = null;
    const detail = pageDialog(document.getElementById('detailModal'), function () {
      detailId = null;
    });

    function show(s, classText) {
      detailId = s.id;
      document.getElementById('detailPhoto').replaceChildren(photoBox(s.photo, s.id, 'detail-photo-box'));
      document.getElementById('detailName').textContent = orDash(s.name);
      document.getElementById('detailRoll').textContent = orDash(s.rollNo);
      document.getElementById('detailClass').textContent =
        orDash(classText) + (textOf(s.section) !== '' ? ' - ' + textOf(s.section) : '');
      document.getElementById('detailGender').textContent = orDash(s.gender);
      const dateOrEmpty = function (d) {
        return textOf(d) === '' ? '' : formatDate(d);
      };
      document
        .getElementById('detailBody')
        .replaceChildren(
          section('📋 Basic Information', [
            field('SR No.', s.srNo),
            field('Date of Birth', dateOrEmpty(s.dob)),
            field('Nationality', s.nationality),
            field('Mother Tongue', s.motherTongue),
            field('Caste Category', s.casteCategory),
            field('Blood Group', s.bloodGroup),
            field('Aadhar No.', s.aadhar),
            field('Admission Date', dateOrEmpty(s.admissionDate)),
          ]),
          section('🏫 Previous School', [
            field('Last Class', s.lastClass),
            field('Last School', s.lastSchool),
            field('TC Number', s.tcNo),
          ]),
          section('📞 Contact', [
            field('Phone', s.phone),
            field('Email', s.email),
            field('Address', s.address, true),
          ]),
          section("👨 Father's Details", [
            field('Name', s.fatherName),
            field('Education', s.fatherEdu),
            field('Occupation', s.fatherOccupation),
            field('Phone', s.fatherPhone),
          ]),
          section("👩 Mother's Details", [
            field('Name', s.motherName),
            field('Education', s.motherEdu),
            field('Occupation', s.motherOccupation),
            field('Phone', s.motherPhone),
          ]),
          section('🏥 Health', [
            field('Health Condition', s.healthCondition),
            field('Special Attention', s.specialAttention),
            field('Special Details', s.specialDetails, true),
            field('Medical Remarks', s.medicalRemarks, true),
          ]),
        );
      document.getElementById('detailBody').scrollTop = 0;
      detail.open();
    }

    function editFromDetail() {
      if (detailId !== null) onEdit(detailId);
    }

    return { show: show, close: detail.close, editFromDetail: editFromDetail };
  }

  window.studentParticulars = {
    textOf: textOf,
    orDash: orDash,
    photoSrc: photoSrc,
    photoBox: photoBox,
    field: field,
    particulars: particulars,
  };
})();
