// A realistic class for the identity-card and letter pages: a school profile with a wide logo and a
// signature, and students with photos drawn in the browser (real JPEGs, wider than their boxes, so
// a stretched photo would show).

const FIRST = ['Aarav', 'Diya', 'Kabir', 'Ananya', 'Vihaan', 'Ishita', 'Reyansh', 'Meera', 'Arjun', 'Saanvi'];
const LAST = ['Sharma', 'Verma', 'Gupta', 'Mehta', 'Iyer', 'Reddy', 'Singh', 'Joshi', 'Nair', 'Patel'];

// Draws in the page: { photo(i), logo, sign } as data URLs.
async function drawImages(page, count) {
  return page.evaluate((n) => {
    function canvas(w, h) {
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      return c;
    }
    const photos = [];
    for (let i = 0; i < n; i++) {
      const c = canvas(400, 300);
      const g = c.getContext('2d');
      const hue = (i * 47) % 360;
      const grad = g.createLinearGradient(0, 0, 400, 300);
      grad.addColorStop(0, 'hsl(' + hue + ',45%,82%)');
      grad.addColorStop(1, 'hsl(' + ((hue + 60) % 360) + ',45%,62%)');
      g.fillStyle = grad;
      g.fillRect(0, 0, 400, 300);
      for (let k = 0; k < 400; k++) {
        g.fillStyle = 'hsla(' + ((hue + k) % 360) + ',40%,' + (40 + (k % 40)) + '%,0.25)';
        g.fillRect((k * 37) % 400, (k * 53) % 300, 6, 6);
      }
      g.fillStyle = 'hsl(' + ((hue + 180) % 360) + ',35%,35%)';
      g.beginPath();
      g.ellipse(200, 330, 120, 110, 0, 0, Math.PI * 2);
      g.fill();
      g.fillStyle = '#e0b48f';
      g.beginPath();
      g.arc(200, 140, 70, 0, Math.PI * 2); // a round face: stretched, it turns oval
      g.fill();
      g.fillStyle = '#2b1d14';
      g.beginPath();
      g.arc(200, 110, 72, Math.PI, Math.PI * 2);
      g.fill();
      photos.push(c.toDataURL('image/jpeg', 0.9));
    }
    const l = canvas(240, 120);
    const lg = l.getContext('2d');
    lg.fillStyle = '#0f4c75';
    lg.beginPath();
    lg.arc(60, 60, 55, 0, Math.PI * 2);
    lg.fill();
    lg.fillStyle = '#f2c14e';
    lg.beginPath();
    lg.arc(60, 60, 30, 0, Math.PI * 2);
    lg.fill();
    lg.fillStyle = '#c41e3a';
    lg.fillRect(130, 20, 100, 80);
    const s = canvas(220, 80);
    const sg = s.getContext('2d');
    sg.strokeStyle = '#1a237e';
    sg.lineWidth = 4;
    sg.beginPath();
    sg.moveTo(10, 60);
    sg.bezierCurveTo(60, -10, 90, 110, 130, 30);
    sg.bezierCurveTo(150, 0, 180, 70, 210, 40);
    sg.stroke();
    return { photos: photos, logo: l.toDataURL('image/png'), sign: s.toDataURL('image/png') };
  }, count);
}

const SCHOOL = {
  name: 'Green Valley Public School',
  address: '12, Station Road, Kota, Rajasthan',
  contact1: '9876543210',
  contact2: '0744-2501234',
};

// Students of the class, with roll numbers 1..count given in a shuffled order of saving.
function student(i, classId, photo, extra) {
  return Object.assign(
    {
      name: FIRST[i % 10] + ' ' + LAST[(i * 3) % 10],
      classId: classId,
      rollNo: String(i + 1),
      section: i % 3 === 0 ? 'A' : i % 3 === 1 ? 'B' : '',
      dob: '2015-0' + ((i % 9) + 1) + '-1' + (i % 10),
      fatherName: 'Rajesh ' + LAST[(i * 3) % 10],
      motherName: 'Sunita ' + LAST[(i * 3) % 10],
      fatherPhone: i % 4 === 3 ? '' : '98' + String(10000000 + i * 7919).slice(0, 8),
      motherPhone: i % 2 === 0 ? '97' + String(20000000 + i * 104729).slice(0, 8) : '',
      address: 'House ' + (i + 4) + ', Gandhi Nagar, Kota',
      photo: photo || '',
    },
    extra || {},
  );
}

async function seedClass(srv, name, count, images, extra) {
  const classId = await srv.invoke('saveClass', { name: name, sections: ['A', 'B'] });
  const order = [];
  for (let i = count - 1; i >= 0; i--) order.push(i);
  for (const i of order) {
    await srv.invoke(
      'saveStudent',
      student(i, classId, images ? images.photos[i % images.photos.length] : '', extra),
    );
  }
  return classId;
}

module.exports = { drawImages, SCHOOL, seedClass, student };
