// A realistic school for the academic master: thirteen classes, a full Class 5 and its activities.
const CLASSES = [
  ['Nursery', 'NUR', ''],
  ['LKG', 'LKG', 'A, B'],
  ['UKG', 'UKG', 'A, B'],
  ['Class 1', 'CL1', 'A, B, C'],
  ['Class 2', 'CL2', 'A, B, C'],
  ['Class 3', 'CL3', 'A, B'],
  ['Class 4', 'CL4', 'A, B'],
  ['Class 5', 'CL5', 'A, B, C'],
  ['Class 6', 'CL6', 'A, B'],
  ['Class 7', 'CL7', 'A, B'],
  ['Class 8', 'CL8', 'A, B'],
  ['Class 9', 'CL9', 'Science, Commerce'],
  ['Class 10', 'CL10', 'A'],
];

const CLASS5_SUBJECTS = [
  ['English', 'ENG', 'Main'],
  ['Hindi', 'HIN', 'Main'],
  ['Mathematics', 'MATH', 'Main'],
  ['Science', 'SCI', 'Main'],
  ['Social Studies', 'SST', 'Main'],
  ['Sanskrit', 'SKT', 'Main'],
  ['Computer Science', 'COMP', 'Optional'],
  ['General Knowledge', 'GK', 'Optional', { mm_fa1: 5, mm_fa2: 5, mm_sa1: 35, mm_fa3: 5, mm_sa2: 50 }],
];

const CLASS5_ACTIVITIES = [
  ['Work & Experience', 'grade', '', 1],
  ['Art Education', 'grade', '', 2],
  ['Health & Physical Education', 'marks', 50, 3],
  ['Music', 'grade', '', 4],
  ['Discipline', 'grade', '', ''],
];

async function seedSchool(srv) {
  await srv.invoke('saveSchoolInfo', {
    name: 'Saraswati Vidya Mandir',
    address: 'Station Road, Sitapur (U.P.)',
  });
  const ids = {};
  for (const [name, code, sections] of CLASSES) {
    ids[name] = await srv.invoke('saveClassForm', { name, code, sections });
  }
  for (const [name, code, type, maxima] of CLASS5_SUBJECTS) {
    await srv.invoke('saveSubjectForm', { classId: ids['Class 5'], name, code, type, ...(maxima || {}) });
  }
  for (const cls of ['Class 1', 'Class 10']) {
    for (const [name, code] of [
      ['English', 'ENG'],
      ['Hindi', 'HIN'],
      ['Mathematics', 'MATH'],
    ]) {
      await srv.invoke('saveSubjectForm', { classId: ids[cls], name, code, type: 'Main' });
    }
  }
  for (const [name, type, max, order] of CLASS5_ACTIVITIES) {
    await srv.invoke('saveOASubjectForm', { classId: ids['Class 5'], name, type, max, order });
  }
  await srv.invoke('saveOASubjectForm', {
    classId: ids['Class 1'],
    name: 'Drawing',
    type: 'grade',
    order: 1,
  });
  return ids;
}

module.exports = { seedSchool, CLASSES };
