// The program's own page for an address that names no page: the frame, the address, and the ways
// back (the dashboard, and the page before when there was one).
(function () {
  'use strict';

  let address = window.location.pathname;
  try {
    address = decodeURIComponent(address);
  } catch (e) {
    // shown as it came
  }
  document.getElementById('notFoundAddress').textContent = address;
  const back = document.getElementById('goBack');
  if (window.history.length > 1) back.classList.remove('hidden');
  back.addEventListener('click', function () {
    window.history.back();
  });

  startPage(function () {
    document.getElementById('toDashboard').focus();
  });
})();
