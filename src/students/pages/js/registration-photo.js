// The photo zone of the registration form: a chosen picture is cut to a centred square, resized and
// stored as a data URL; a student opened for editing keeps the stored photo by sending back its own
// photo address.
// registrationPhoto(form) wires the zone (click, Enter or Space opens the file chooser) and returns
// { value(), clear(), load(record), choose(event) }: the photo the save sends, an empty zone, the
// stored photo of a record, and a chosen file (a new photo is an unsaved entry of the form).
(function () {
  'use strict';

  // The stored photo, after resizing, counts against the limit; the chosen file may be far larger
  // (a phone's camera gives several megabytes).
  const MAX_PHOTO_BYTES = 512000;
  const PHOTO_SIDE = 500;

  function photoAddressOf(record) {
    const p = record.photo === undefined || record.photo === null ? '' : String(record.photo);
    if (p === '') return { value: '', src: '' };
    // The stored photo is kept by sending back the student's own address; a data URL shows as it is,
    // anything else only through the program's photo address (never a path of its own).
    const own = 'photo/' + record.id;
    return { value: own, src: p.indexOf('data:') === 0 ? p : own };
  }

  function registrationPhoto(form) {
    const photoInput = document.getElementById('photoInput');
    const photoPreview = document.getElementById('photoPreview');
    const photoSign = document.getElementById('photoSign');
    const photoHint = document.getElementById('photoHint');
    let value = ''; // a data URL, the student's own photo address, or empty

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
          value = encoded;
          showPhoto(value, file.name);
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

    function clear() {
      value = '';
      showPhoto('', 'Click to upload');
    }

    function load(record) {
      const photo = photoAddressOf(record);
      value = photo.value;
      if (photo.src) showPhoto(photo.src, 'Photo saved ✓');
    }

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

    return {
      value: function () {
        return value;
      },
      clear: clear,
      load: load,
      choose: handlePhoto,
    };
  }

  window.registrationPhoto = registrationPhoto;
})();
