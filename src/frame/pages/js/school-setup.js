// The school profile page: stands outside the frame (no sidebar, no top bar) and reports through
// its own message box.
(function () {
  'use strict';

  window.defineCommands(['saveSchoolSetup']);

  const FIELDS = ['name', 'address', 'contact1', 'contact2', 'email', 'affiliation', 'principal'];
  const LOGO_MAX_BYTES = 512000;
  const SIGN_MAX_BYTES = 51200;

  let logoData = '';
  let signData = '';
  let logoChoice = 0; // only the latest chosen logo lands, however long each takes to decode
  // One save at a time; after a save the page is on its way to the dashboard, and saves no more.
  const guard = window.saveGuard();

  function $(id) {
    return document.getElementById(id);
  }

  // One line of plain text; a new message replaces the old one and stays until replaced.
  function showMsg(text, type) {
    const box = $('msgBox');
    box.textContent = text;
    box.className = 'msg-box ' + (type === 'success' ? 'success' : 'error');
  }

  function showImage(kind, data) {
    const preview = $(kind + 'Preview');
    preview.src = data;
    preview.classList.remove('hidden');
    $(kind + 'Icon').classList.add('hidden');
    $(kind + 'Done').classList.remove('hidden');
  }

  // Re-encodes the logo at 80 pixels high in its own proportions: PNG stays PNG (transparency kept),
  // anything else becomes JPEG on white, so transparent parts of a GIF or WebP do not turn black.
  const LOGO_HEIGHT = 80;

  function handleLogo(file) {
    if (!file) return;
    if (file.size > LOGO_MAX_BYTES) {
      showMsg('File too large! Max 500KB.', 'error');
      return;
    }
    const choice = ++logoChoice;
    const png = file.type === 'image/png';
    const reader = new FileReader();
    reader.onload = function () {
      const img = new Image();
      img.onload = function () {
        if (choice !== logoChoice) return;
        // 80 pixels high, its width in proportion (at most three times the height): a wide logo
        // keeps its shape wherever it is shown.
        const scale = Math.min(LOGO_HEIGHT / img.naturalHeight, (3 * LOGO_HEIGHT) / img.naturalWidth);
        const w = Math.max(1, Math.round(img.naturalWidth * scale));
        const h = Math.max(1, Math.round(img.naturalHeight * scale));
        const canvas = document.createElement('canvas');
        canvas.width = w;
        canvas.height = h;
        const ctx = canvas.getContext('2d');
        if (!png) {
          ctx.fillStyle = '#ffffff';
          ctx.fillRect(0, 0, w, h);
        }
        ctx.imageSmoothingQuality = 'high';
        ctx.drawImage(img, 0, 0, w, h);
        logoData = png ? canvas.toDataURL('image/png') : canvas.toDataURL('image/jpeg', 0.85);
        showImage('logo', logoData);
      };
      img.src = reader.result; // an image that cannot be decoded is ignored
    };
    reader.readAsDataURL(file);
  }

  // The signature is kept byte for byte.
  function handleSign(file) {
    if (!file) return;
    if (file.size > SIGN_MAX_BYTES) {
      showMsg('Signature file too large! Max 50KB.', 'error');
      return;
    }
    if (String(file.type).indexOf('png') < 0) {
      showMsg('Only PNG files allowed!', 'error');
      return;
    }
    const reader = new FileReader();
    reader.onload = function () {
      signData = reader.result;
      showImage('sign', signData);
    };
    reader.readAsDataURL(file);
  }

  function setButton(icon, text) {
    $('saveIcon').textContent = icon;
    $('saveText').textContent = text;
  }

  function loadExisting() {
    return window.loadSchoolInfo().then(function (info) {
      if (!info) return;
      FIELDS.forEach(function (f) {
        const v =
          f === 'contact1' && (info.contact1 === undefined || info.contact1 === null)
            ? info.contact
            : info[f];
        $(f).value = v === undefined || v === null ? '' : String(v);
      });
      if (info.logo) {
        logoData = info.logo;
        showImage('logo', logoData);
      }
      if (info.directorSign) {
        signData = info.directorSign;
        showImage('sign', signData);
      }
      setButton('✅', 'Update & Continue');
      // Once a profile exists the dashboard can open, so the page offers the way back to it.
      $('backToDashboard').classList.remove('hidden');
    });
  }

  function saveSetup() {
    if (guard.isBusy()) return;
    const form = {};
    FIELDS.forEach(function (f) {
      form[f] = $(f).value;
    });
    if (!form.name.trim() || !form.address.trim() || !form.contact1.trim()) {
      showMsg('Name, Address and Contact are required', 'error');
      return;
    }
    form.logo = logoData;
    form.directorSign = signData;
    guard.run($('saveBtn'), null, function () {
      setButton('⏳', 'Saving...');
      return window.saveSchoolSetup(form).then(
        function () {
          showMsg('✅ Setup saved successfully! Redirecting...', 'success');
          // The button stays disabled: the page is on its way to the dashboard, and this save never
          // ends for the guard.
          return new Promise(function () {
            setTimeout(function () {
              window.location.replace('index.html');
            }, 1500);
          });
        },
        function (err) {
          console.error('School setup save error:', err);
          showMsg('Error: ' + err.message, 'error');
          setButton('✅', 'Save & Continue');
        },
      );
    });
  }

  function bindUpload(kind, handler) {
    const box = $(kind + 'Box');
    const input = $(kind + 'File');
    box.addEventListener('click', function (e) {
      if (e.target !== input) input.click();
    });
    box.addEventListener('keydown', function (e) {
      if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        input.click();
      }
    });
    input.addEventListener('change', function () {
      handler(input.files && input.files[0]);
      input.value = ''; // choosing the same file again still counts
    });
  }

  bindUpload('logo', handleLogo);
  bindUpload('sign', handleSign);
  $('setupForm').addEventListener('submit', function (e) {
    e.preventDefault();
    saveSetup();
  });

  window.handleLogo = handleLogo;
  window.handleSign = handleSign;
  window.loadExisting = loadExisting;
  window.saveSetup = saveSetup;
  window.showMsg = showMsg;

  window.startPage(loadExisting, {
    onError: function (err) {
      showMsg('Error: ' + err.message, 'error');
    },
  });
})();
