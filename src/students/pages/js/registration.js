// The registration form: a new student, or an existing one opened with ?edit=<id>. The engine
// checks and stores the record (saveRegistration); the page reads the form and shows the answer.
(function () {
  'use strict';

  window.defineCommands(['saveRegistration', 'studentFormRules']);

  // The stored photo, after resizing, counts against the limit; the chosen file may be far larger
  // (a phone's camera gives several megabytes).
  const MAX_PHOTO_BYTES = 512000;
  const PHOTO_SIDE = 500;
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
  const photoInput = document.getElementById('photoInput');
  const photoPreview = document.getElementById('photoPreview');
  const photoSign = document.getElementById('photoSign');
  const photoHint = document.getElementById('photoHint');

  let photoValue = ''; // a data URL, the student's own photo address, or empty
  let editId = null;
  // One save at a time, from the buttons and Ctrl+S alike; after a save that goes on to the
  // register, none more.
  const guard = saveGuard();
  let leaving = false;

  function control(name) {
    return document.getElementById(name);
  }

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

  function showPhoto(src, hint) {
    if (src) {
      photoPreview.src = src;
      photoPreview.classList.remove('hidden');
      photoSign.classList.add('hidden');
    } else {
      photoPreview.removeAttribute('src');
      photoPreview.classList.add('hidden');
      photoSign.classList.remove('hidden');
    }
    photoHint.textContent = hint;
  }

  // The largest centred square of the image, on white (a transparent PNG or GIF must not turn
  // black), scaled to 500 x 500 and encoded as JPEG.
  function squareJpeg(img) {
    const w = img.naturalWidth;
    const h = img.naturalHeight;
    const side = Math.min(w, h);
    const canvas = document.createElement('canvas');
    canvas.width = PHOTO_SIDE;
    canvas.height = PHOTO_SIDE;
    const ctx = canvas.getContext('2d');
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, PHOTO_SIDE, PHOTO_SIDE);
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(img, (w - side) / 2, (h - side) / 2, side, side, 0, 0, PHOTO_SIDE, PHOTO_SIDE);
    return canvas.toDataURL('image/jpeg', 0.85);
  }

  function decodeImage(file) {
    return new Promise(function (resolve, reject) {
      const url = URL.createObjectURL(file);
      const img = new Image();
      img.onload = function () {
        URL.revokeObjectURL(url);
        if (img.naturalWidth > 0 && img.naturalHeight > 0) resolve(img);
        else reject(new Error('no size'));
      };
      img.onerror = function () {
        URL.revokeObjectURL(url);
        reject(new Error('not an image'));
      };
      img.src = url;
    });
  }

  function handlePhoto(event) {
    const input = event.target;
    const file = input.files && input.files[0];
    input.value = ''; // choosing the same file again is a new choice
    if (!file) return Promise.resolve();
    return decodeImage(file).then(
      function (img) {
        const encoded = squareJpeg(img);
        if (Math.floor(((encoded.length - encoded.indexOf(',') - 1) * 3) / 4) > MAX_PHOTO_BYTES) {
          showToast('File too large! Max 500KB allowed.', 'error');
          return;
        }
        photoValue = encoded;
        showPhoto(photoValue, file.name);
        form.dispatchEvent(new Event('change')); // a new photo is an unsaved entry too
      },
      function () {
        showToast(
          '“' + file.name + '” is not a picture that can be read. Choose a JPG or PNG photo.',
          'error',
        );
      },
    );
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
    photoValue = '';
    showPhoto('', 'Click to upload');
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
      '<b>Clear the form?</b><br>The entries typed so far are not saved and will be lost.',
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

  function photoAddressOf(record) {
    const p = record.photo === undefined || record.photo === null ? '' : String(record.photo);
    if (p === '') return { value: '', src: '' };
    // The stored photo is kept by sending back the student's own address; a data URL shows as it is,
    // anything else only through the program's photo address (never a path of its own).
    const own = 'photo/' + record.id;
    return { value: own, src: p.indexOf('data:') === 0 ? p : own };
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
      const photo = photoAddressOf(s);
      photoValue = photo.value;
      if (photo.src) showPhoto(photo.src, 'Photo saved ✓');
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
    data.photo = photoValue;
    if (editId !== null) data.id = editId;
    return data;
  }

  function save(event) {
    event.preventDefault();
    if (leaving || guard.isBusy()) return Promise.resolve();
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
            // The register follows once the clerk has seen the message; the button stays busy.
            leaving = true;
            return new Promise(function (resolve) {
              setTimeout(function () {
                window.location.href = 'students.html';
                resolve();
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
          saveNewBtn.disabled = leaving;
        });
    });
  }

  // Wiring
  document.getElementById('photoZone').addEventListener('click', function () {
    photoInput.click();
  });
  document.getElementById('photoZone').addEventListener('keydown', function (e) {
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      photoInput.click();
    }
  });
  photoInput.addEventListener('change', handlePhoto);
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
    handlePhoto: handlePhoto,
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
