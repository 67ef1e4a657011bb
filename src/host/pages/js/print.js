// Print windows: a whole HTML document (its own styles, its images as data URLs) opens in a window
// of its own. Inside the desktop host the host opens it; in an ordinary browser a popup does.
// openPrintHtml never fails to its caller: when the usual road fails it tries a plain link.
(function () {
  'use strict';

  function openPopup(html) {
    const win = window.open('', '_blank', 'width=860,height=1050');
    if (!win) {
      alert('Popup blocked! Browser mein popup allow karo.');
      return;
    }
    win.document.open();
    win.document.write(html);
    win.document.close();
    win.focus();
    // A document that prints itself once loaded says so (window.printsItself); asking it again
    // would put a second print dialog behind the first.
    setTimeout(function () {
      if (!win.printsItself) win.print();
    }, 600);
  }

  function openThroughLink(html) {
    const url = URL.createObjectURL(new Blob([html], { type: 'text/html' }));
    const link = document.createElement('a');
    link.href = url;
    link.target = '_blank';
    link.rel = 'noopener';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () {
      URL.revokeObjectURL(url);
    }, 5000);
  }

  function firstTry(html) {
    if (typeof window.isDesktopHost === 'function' && window.isDesktopHost()) {
      return window.invoke('open_print_window', [{ html: html }]);
    }
    return new Promise(function (resolve) {
      openPopup(html);
      resolve();
    });
  }

  window.openPrintHtml = function (html) {
    return firstTry(html).then(
      function () {},
      function (err) {
        console.error('Print window error:', err);
        try {
          openThroughLink(html);
        } catch (e) {
          console.error('Print window error:', e);
          if (typeof window.showToast === 'function') {
            window.showToast('Print window open nahi ho saka', 'error');
          }
        }
      },
    );
  };
})();
