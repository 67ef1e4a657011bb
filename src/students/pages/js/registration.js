// The registration form: a new student, or an existing one opened with ?edit=<id>. The engine
// checks and stores the record (saveRegistration); the page reads the form and shows the answer.
(function () {
  'use strict';

  window.defineCommands(['saveRegistration', 'studentFormRules']);

  // The fields the progress counts (the gender is the ninth).
  const PROGRESS_FIELDS = [
    'name',
    'classId',
    'rollNo',
    'dob',
    'phone',
    'address',
    'fatherName',
    'motherName',
  ];
  // Text and selector fields, as loadForEdit puts them into their controls.
  const LOADED_FIELDS = [
    'name',
    'classId',
    'section',
    'rollNo',
    'srNo',
    'dob',
    'nationality',
    'motherTongue',
    'casteCategory',
    'aadhar',
    'lastClass',
    'lastSchool',
    'tcNo',
    'admissionDate',
    'phone',
    'email',
    'address',
    'fatherName',
    'fatherOccupation',
    'fatherPhone',
    'motherName',
    'motherOccupation',
    'motherPhone',
    'healthCondition',
    'bloodGroup',
    'medicalRemarks',
    'specialDetails',
  ];
  const FORM_FIELDS = LOADED_FIELDS.concat(['fatherEdu', 'motherEdu']);

  const form = document.getElementById('regForm');
  const submitBtn = document.getElementById('submitBtn');
  const saveNewBtn = document.getElementById('saveNewBtn');
  let editId = null;
  // One save at a time, from the buttons and Ctrl+S alike; after a save that goes on to the
  // register, none more.
  const guard = saveGuard();

  function control(name) {
    return document.getElementById(name);
  }

  // The photo zone (registration-photo.js).
  const photo = registrationPhoto(form);
  const gender = radioChips('gender', form);
  const unsaved = watchUnsaved(form);
  const special = radioChips('specialAttention', form);
  // Fields that are not one control: the option chips and the photo zone.
  const problems = fieldProblems(form, function (name) {
    if (name === 'gender' || name === 'specialAttention') {
      const group = document.getElementById(name === 'gender' ? 'genderGroup' : 'specialGroup');
      return { box: group, focus: group.querySelector('input:checked') || group.querySelector('input') };
    }
    if (name === 'photo')
      return { box: document.getElementById('photoZone'), focus: document.getElementById('photoZone') };
    return null;
  });

  function updateProgress() {
    let done = 0;
    PROGRESS_FIELDS.forEach(function (f) {
      if (control(f).value.trim() !== '') done++;
    });
    if (gender.value()) done++;
    const pct = Math.round((done / 9) * 100);
    document.getElementById('progressBar').style.width = pct + '%';
    document.getElementById('progressValue').textContent = pct + '%';
    return pct;
  }

  function toggleSpecial(show) {
    control('specialDetails').classList.toggle('hidden', !show);
  }

  function onClassChange() {
    const classId = control('classId').value;
    if (!classId || control('rollNo').value.trim() !== '') return Promise.resolve();
    return suggestRollNo(Number(classId)).then(
      function (roll) {
        // The clerk may have typed a roll number meanwhile: never replace it.
        if (control('rollNo').value.trim() === '' && control('classId').value === classId) {
          control('rollNo').value = roll;
          updateProgress();
        }
      },
      function (err) {
        console.error('Roll number suggestion:', err);
      },
    );
  }

  function setEditMode(id) {
    editId = id;
    document.getElementById('formHeading').textContent =
      id === null ? 'New Student Registration' : 'Edit Student';
    submitBtn.textContent = id === null ? '💾 Save Registration' : '💾 Update Registration';
  }

  function fillEduSelect(select, choices) {
    select.replaceChildren();
    const first = document.createElement('option');
    first.value = '';
    first.textContent = '— Select —';
    select.appendChild(first);
    choices.forEach(function (c) {
      if (c === '') return;
      const o = document.createElement('option');
      o.value = c;
      o.textContent = c;
      select.appendChild(o);
    });
  }

  // Choices come from the engine's rules, so the form never offers what a save refuses. A text
  // longer than its limit is not cut short as it is typed: the save names the field and its limit,
  // beside every other field it refuses.
  function applyRules(rules) {
    rules.forEach(function (r) {
      const c = control(r.name);
      if (c && c.classList.contains('edu-select')) fillEduSelect(c, r.choices);
    });
  }

  function clearForm() {
    form.reset(); // every control to its preset: "Indian", "No", no gender, empty selectors
    FORM_FIELDS.forEach(function (f) {
      const c = control(f);
      if (c.tagName === 'SELECT') c.value = '';
    });
    photo.clear();
    setEditMode(null);
    toggleSpecial(false);
    gender.mark(); // the reset moved the choices without telling the chips
    special.mark();
    control('admissionDate').value = todayLocalDate();
    problems.clear();
    updateProgress();
    unsaved.clean();
  }

  // Reset asks first when there are entries to lose.
  function resetForm() {
    if (!unsaved.changed()) {
      clearForm();
      return;
    }
    showConfirm(
      [{ bold: 'Clear the form?' }, '\nThe entries typed so far are not saved and will be lost.'],
      clearForm,
      'Clear',
    );
  }

  // After "Save & New": a fresh form for the next student of the same class, with the next roll
  // number suggested and the cursor in the name.
  function startNextStudent(classId) {
    clearForm();
    control('classId').value = String(classId);
    return onClassChange().then(function () {
      unsaved.clean();
      updateProgress();
      control('name').focus();
    });
  }

  function loadForEdit(id) {
    return getStudent(id).then(function (s) {
      if (!s) {
        showToast(
          'No student with id ' + String(id) + ' was found. The form is open for a new registration.',
          'error',
          6000,
        );
        return false;
      }
      setEditMode(s.id);
      LOADED_FIELDS.forEach(function (f) {
        if (!Object.prototype.hasOwnProperty.call(s, f)) return;
        const v = s[f] === null || s[f] === undefined ? '' : String(s[f]);
        control(f).value = v;
      });
      ['fatherEdu', 'motherEdu'].forEach(function (f) {
        if (s[f]) control(f).value = String(s[f]);
      });
      gender.set(s.gender || '');
      special.set(s.specialAttention === 'Yes' ? 'Yes' : 'No');
      toggleSpecial(s.specialAttention === 'Yes');
      photo.load(s);
      updateProgress();
      unsaved.clean();
      return true;
    });
  }

  // ?edit=<id>: a positive whole number naming a student; anything else opens the empty form and
  // says so.
  function editIdFromAddress() {
    const raw = new URLSearchParams(window.location.search).get('edit');
    if (raw === null) return null;
    const text = raw.trim();
    const n = Number(text);
    if (!/^\d+$/.test(text) || !Number.isSafeInteger(n) || n < 1) {
      showToast(
        '“' + raw + '” is not a student number. The form is open for a new registration.',
        'error',
        6000,
      );
      return null;
    }
    return n;
  }

  function collect() {
    const data = {};
    FORM_FIELDS.forEach(function (f) {
      data[f] = control(f).value.trim();
    });
    data.dob = control('dob').value;
    data.admissionDate = control('admissionDate').value;
    data.classId = data.classId === '' ? '' : Number(data.classId);
    data.gender = gender.value();
    data.specialAttention = special.value() || 'No';
    data.photo = photo.value();
    if (editId !== null) data.id = editId;
    return data;
  }

  function save(event) {
    event.preventDefault();
    if (guard.isBusy()) return Promise.resolve();
    const thenNew = !!(event.submitter && event.submitter.getAttribute('data-then') === 'new');
    // A required field of blanks only is empty.
    form.querySelectorAll('[required]').forEach(function (c) {
      if (c.value.trim() === '' && c.value !== '') c.value = '';
    });
    const wasEdit = editId !== null;
    const data = collect();
    return guard.run(submitBtn, '⏳ Saving...', function () {
      saveNewBtn.disabled = true;
      return saveRegistration(data, todayLocalDate())
        .then(
          function () {
            problems.clear();
            showToast(wasEdit ? 'Student updated successfully!' : 'Student registered successfully!');
            unsaved.clean();
            if (thenNew) return startNextStudent(data.classId);
            // The register follows once the clerk has seen the message; the buttons stay busy, and
            // this save never ends for the guard.
            return new Promise(function () {
              setTimeout(function () {
                window.location.href = 'students.html';
              }, 1400);
            });
          },
          function (err) {
            // Every refused field is marked at once and the first one takes the cursor; the toast
            // names them all.
            console.error('Student save:', err);
            showToast('Error: ' + err.message, 'error', 5000);
            problems.show(err.fields);
          },
        )
        .then(function () {
          saveNewBtn.disabled = false;
        });
    });
  }

  // Wiring
  control('classId').addEventListener('change', onClassChange);
  form.querySelectorAll('input[name="specialAttention"]').forEach(function (r) {
    r.addEventListener('change', function () {
      toggleSpecial(r.value === 'Yes' && r.checked);
    });
  });
  form.addEventListener('input', updateProgress);
  form.addEventListener('change', updateProgress);
  form.addEventListener('submit', save);
  enterMovesOn(form);
  // Ctrl+S saves as the Save button does, under the same guard.
  onKey('s', function () {
    form.requestSubmit(submitBtn);
  });
  document.getElementById('resetBtn').addEventListener('click', resetForm);
  document.getElementById('resetTopBtn').addEventListener('click', resetForm);

  Object.assign(window, {
    handlePhoto: photo.choose,
    onClassChange: onClassChange,
    toggleSpecial: toggleSpecial,
    updateProgress: updateProgress,
    loadForEdit: loadForEdit,
    resetForm: resetForm,
  });

  // A student that cannot be opened leaves the form open for a new registration.
  function loadRegistration() {
    return Promise.all([
      populateClassSelect(control('classId'), 'Select Class'),
      studentFormRules().then(applyRules),
    ])
      .then(function () {
        control('admissionDate').value = todayLocalDate();
        const id = editIdFromAddress();
        return id === null ? null : loadForEdit(id);
      })
      .finally(updateProgress);
  }

  startPage(loadRegistration, { failure: 'Error' });
})();
