// Printed documents on the page side. The engine answers each document command with
// { html, fileName }: a whole HTML document whose printable sheets are its elements of class
// "sheet". This module turns such a document into a PDF, or hands it to the print window.
//
//   saveDocumentPdf(doc, layout, onProgress)  renders and downloads doc.fileName; a promise
//   documentPdf(doc, layout, onProgress)      the same, resolving to the jsPDF document unsaved
//   printDocument(doc)                        opens doc.html in the print window (needs print.js)
//   saveReceiptPdf(doc)                       a receipt (its "sheet" look) as an A5 PDF download;
//                                             loads the PDF libraries itself
//   documentFrame(doc, title, fit)            doc.html shown on the page in a frame of its own, as
//                                             tall as its first element matching the selector fit
//
// layout (every member optional):
//   pageSize    [width, height] of the PDF page in mm, as it stands on the page (A4 portrait:
//               [210, 297]; landscape: [297, 210])
//   margin      mm of blank paper round the page's edge (10)
//   columns     sheets side by side on one page (1)
//   rows        rows of sheets on one page (1)
//   gap         mm between neighbouring sheets (0)
//   background  the colour behind a sheet where it draws none ('#ffffff')
//   scale       canvas pixels per CSS pixel (2)
//   quality     JPEG quality of the placed images (0.92)
//   fitHeight   true: one sheet per page, each page pageSize[0] wide and as high as its own sheet
//               at that width plus the margins above and below (pageSize[1] is then unused)
// Each sheet is scaled to fit its cell, keeping its shape on both sides, centred across the cell
// and set at its top. onProgress(done, total) is called after each sheet is placed ("3 / 40").
//
// Needs vendor/html2canvas.min.js and vendor/jspdf.umd.min.js on the page. Sheets are drawn one at
// a time, each laid out alone in the frame while it is drawn (the renderer copies the whole
// document for every drawing), and each canvas is let go once its image is on the page, so a long
// run of identity cards or marksheets never holds more than one.
(function () {
  'use strict';

  const DEFAULTS = {
    pageSize: [210, 297],
    margin: 10,
    columns: 1,
    rows: 1,
    gap: 0,
    background: '#ffffff',
    scale: 2,
    quality: 0.92,
    fitHeight: false,
  };

  // The document laid out off-screen in a frame of its own, so its styles never meet the page's.
  // Scripts stay off inside it; the page may still reach in for html2canvas.
  function mountDocument(html) {
    const frame = document.createElement('iframe');
    frame.className = 'document-holder';
    frame.setAttribute('sandbox', 'allow-same-origin');
    frame.setAttribute('aria-hidden', 'true');
    frame.tabIndex = -1;
    frame.style.cssText =
      'position:fixed;left:-10000px;top:0;width:1200px;height:1600px;border:0;z-index:-1;';
    const loaded = new Promise(function (resolve) {
      frame.addEventListener('load', resolve, { once: true });
    });
    frame.srcdoc = html;
    document.body.appendChild(frame);
    return loaded
      .then(function () {
        const inner = frame.contentDocument;
        const images = Array.prototype.slice.call(inner.images);
        return Promise.all(
          images.map(function (img) {
            return img.decode ? img.decode().catch(function () {}) : null;
          }),
        ).then(function () {
          return inner.fonts ? inner.fonts.ready : null;
        });
      })
      .then(function () {
        return frame;
      });
  }

  function placement(layout, index) {
    const perPage = layout.columns * layout.rows;
    const cell = index % perPage;
    const width = layout.pageSize[0];
    const height = layout.pageSize[1];
    const cellWidth = (width - 2 * layout.margin - (layout.columns - 1) * layout.gap) / layout.columns;
    const cellHeight = (height - 2 * layout.margin - (layout.rows - 1) * layout.gap) / layout.rows;
    return {
      newPage: index > 0 && cell === 0,
      x: layout.margin + (cell % layout.columns) * (cellWidth + layout.gap),
      y: layout.margin + Math.floor(cell / layout.columns) * (cellHeight + layout.gap),
      width: cellWidth,
      height: cellHeight,
    };
  }

  // jsPDF puts a landscape page's longer side across only when told so.
  function orientation(width, height) {
    return width > height ? 'landscape' : 'portrait';
  }

  // The sheets taken out of the document, each with the place it goes back to when drawn.
  function takeSheets(inner) {
    const places = Array.prototype.map.call(inner.querySelectorAll('.sheet'), function (sheet) {
      return { sheet: sheet, parent: sheet.parentNode, next: sheet.nextSibling };
    });
    places.forEach(function (p) {
      p.sheet.remove();
    });
    return places;
  }

  // A sheet's own outer shadow falls outside the image of the sheet, yet the renderer blurs it all
  // the same, and on a card that blur costs about as much as all the rest: it is left out. A shadow
  // cast inwards shows in the image and stays, as do the shadows of everything inside the sheet.
  function dropOuterShadow(sheet) {
    const shadow = sheet.ownerDocument.defaultView.getComputedStyle(sheet).boxShadow;
    if (shadow && shadow !== 'none' && shadow.indexOf('inset') < 0) sheet.style.boxShadow = 'none';
  }

  function documentPdf(doc, layout, onProgress) {
    const lay = Object.assign({}, DEFAULTS, layout || {});
    const width = lay.pageSize[0];
    let pdf = null;
    let frame = null;

    function place(canvas, i) {
      let cell, height;
      if (lay.fitHeight) {
        const w = width - 2 * lay.margin;
        height = (canvas.height * w) / canvas.width + 2 * lay.margin;
        cell = { newPage: i > 0, x: lay.margin, y: lay.margin, width: w, height: height - 2 * lay.margin };
      } else {
        height = lay.pageSize[1];
        cell = placement(lay, i);
      }
      if (!pdf) {
        pdf = new window.jspdf.jsPDF({
          orientation: orientation(width, height),
          unit: 'mm',
          format: [width, height],
        });
      } else if (cell.newPage) {
        pdf.addPage([width, height], orientation(width, height));
      }
      const fit = Math.min(cell.width / canvas.width, cell.height / canvas.height);
      const w = canvas.width * fit;
      const h = canvas.height * fit;
      pdf.addImage(
        canvas.toDataURL('image/jpeg', lay.quality),
        'JPEG',
        cell.x + (cell.width - w) / 2,
        cell.y,
        w,
        h,
      );
    }

    return mountDocument(doc.html)
      .then(function (mounted) {
        frame = mounted;
        const places = takeSheets(frame.contentDocument);
        if (!places.length) throw new Error('The document has no sheet to print');
        let done = Promise.resolve();
        places.forEach(function (p, i) {
          done = done.then(function () {
            p.parent.insertBefore(p.sheet, p.next && p.next.parentNode === p.parent ? p.next : null);
            dropOuterShadow(p.sheet);
            return window
              .html2canvas(p.sheet, {
                scale: lay.scale,
                backgroundColor: lay.background,
                logging: false,
                useCORS: false,
              })
              .then(function (canvas) {
                p.sheet.remove();
                place(canvas, i);
                canvas.width = 0;
                canvas.height = 0;
                if (onProgress) onProgress(i + 1, places.length);
              });
          });
        });
        return done;
      })
      .then(
        function () {
          frame.remove();
          return pdf;
        },
        function (err) {
          if (frame) frame.remove();
          throw err;
        },
      );
  }

  function saveDocumentPdf(doc, layout, onProgress) {
    return documentPdf(doc, layout, onProgress).then(function (pdf) {
      window.downloadBlob(pdf.output('blob'), doc.fileName);
    });
  }

  // The PDF writer and the element renderer are large: a page that only sometimes writes a PDF
  // (the receipts) loads them with its first PDF, not with the page.
  let pdfLibraries = null;
  function loadPdfLibraries() {
    if (window.html2canvas && window.jspdf) return Promise.resolve();
    if (!pdfLibraries)
      pdfLibraries = Promise.all(
        ['vendor/html2canvas.min.js', 'vendor/jspdf.umd.min.js'].map(function (src) {
          return new Promise(function (resolve, reject) {
            const script = document.createElement('script');
            script.src = src;
            script.onload = resolve;
            script.onerror = function () {
              pdfLibraries = null;
              reject(new Error('Could not load ' + src));
            };
            document.head.appendChild(script);
          });
        }),
      );
    return pdfLibraries;
  }

  // Every receipt of the office, class fees and transport alike: the bordered sheet on an A5 page.
  // One at a time is the caller's guard (saveGuard), as for every other PDF.
  function saveReceiptPdf(doc) {
    return loadPdfLibraries().then(function () {
      return saveDocumentPdf(doc, { pageSize: [148, 210], margin: 10 });
    });
  }

  function printDocument(doc) {
    return window.openPrintHtml(doc.html);
  }

  // The document shown inside the page: in a frame of its own, so its styles never meet the page's,
  // with scripts off; once loaded the frame grows to the bottom of the element matching fit.
  function documentFrame(doc, title, fit) {
    const frame = window.makeElement('iframe', 'receipt-frame');
    frame.setAttribute('sandbox', 'allow-same-origin');
    frame.title = title;
    frame.addEventListener('load', function () {
      const sheet = frame.contentDocument && frame.contentDocument.querySelector(fit);
      if (sheet) frame.style.height = Math.ceil(sheet.getBoundingClientRect().bottom) + 2 + 'px';
    });
    frame.srcdoc = doc.html;
    return frame;
  }

  window.documentPdf = documentPdf;
  window.documentFrame = documentFrame;
  window.saveDocumentPdf = saveDocumentPdf;
  window.printDocument = printDocument;
  window.saveReceiptPdf = saveReceiptPdf;
})();
