// The record store as the pages call it: every operation is a function of its own name that
// returns a promise. Needs door.js first.
(function () {
  'use strict';

  window.defineCommands([
    'dbAdd',
    'dbPut',
    'dbGet',
    'dbDelete',
    'dbGetAll',
    'dbGetByIndex',
    'dbClear',
    'saveSchoolInfo',
    'loadSchoolInfo',
    'saveStudent',
    'getStudent',
    'deleteStudent',
    'getAllStudents',
    'getStudentsByClass',
    'saveClass',
    'getAllClasses',
    'getClass',
    'deleteClass',
    'saveSubject',
    'getSubjectsByClass',
    'getAllSubjects',
    'deleteSubject',
    'saveMark',
    'getMarksByClass',
    'getMarksByStudent',
    'saveOtherActivity',
    'getOtherActivitiesByClass',
    'saveOASubject',
    'getOASubjectsByClass',
    'deleteOASubject',
    'getAllOASubjects',
    'saveWorkingDay',
    'getWorkingDaysByClass',
    'getWorkingDaysByStudent',
    'saveFee',
    'getFeeByClass',
    'getAllFees',
    'savePayment',
    'getPaymentsByStudent',
    'getAllPayments',
    'nextReceiptNo',
    'saveTransportRoute',
    'getAllTransportRoutes',
    'deleteTransportRoute',
    'saveStudentTransportRecord',
    'getAllStudentTransport',
    'getStudentTransportByStudent',
    'getStudentTransportByRoute',
    'deleteStudentTransportRecord',
    'saveTransportPayment',
    'getAllTransportPayments',
    'getTransportPaymentsByStudent',
    'deleteTransportPayment',
    'savePromotionHistory',
    'getAllPromotionHistory',
    'deletePromotionHistory',
    'clearAllPromotionHistory',
    'deleteClassCascade',
    'deleteStudentCascade',
  ]);

  // Completes once the store is open (and upgraded), with what the engine says of it. Asked for on
  // first use, by the page's start-up, so that it travels together with the page's first reads.
  let storeReady = null;
  Object.defineProperty(window, 'dbReady', {
    configurable: true,
    get: function () {
      if (!storeReady) storeReady = window.invoke('storeInfo', []);
      return storeReady;
    },
  });

  // Earlier versions kept the promotion history as JSON text in the page storage; move it into the
  // store once. Never lets an error escape: on failure the text stays for the next load.
  window.migratePromotionHistoryFromLocalStorage = function () {
    let text;
    try {
      text = window.localStorage.getItem('promotionHistory');
    } catch (e) {
      return Promise.resolve();
    }
    if (!text) return Promise.resolve();
    return window
      .invoke('migratePromotionHistory', [text])
      .then(function (remove) {
        if (remove) window.localStorage.removeItem('promotionHistory');
      })
      .catch(function (err) {
        console.error('Migration error:', err);
      });
  };
})();
