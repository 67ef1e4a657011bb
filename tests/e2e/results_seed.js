// A class for the results page, seeded through the door: students numbered 1..n with marks in
// every examination, a small and big Main subject mix when asked, two activities and the
// working days. Shared by the results browser tests and the results benchmark.
const FIRST = ['Aarav', 'Priya', 'Rohan', 'Sneha', 'Vikram', 'Ananya', 'Karan', 'Pooja', 'Arjun', 'Kavya'];
const LAST = ['Sharma', 'Verma', 'Meena', 'Gupta', 'Singh', 'Jain', 'Yadav', 'Choudhary', 'Rathore'];
const SUBJECTS = [
  'Hindi',
  'English',
  'Mathematics',
  'Science',
  'Social Science',
  'Sanskrit',
  'Computer',
  'Drawing',
  'General Knowledge',
  'Moral Science',
];
const EXAMS = ['fa1', 'fa2', 'sa1', 'fa3', 'sa2'];
const MAXIMA = { fa1: 10, fa2: 10, sa1: 70, fa3: 10, sa2: 100 };

// options: { name, students, subjects (how many of SUBJECTS; the last two are Optional),
// photo (a data URL given to every student but each fifth), school (a profile to save) }
async function seedResultsClass(srv, options) {
  const o = Object.assign({ name: 'Class 5', students: 20, subjects: 4, photo: '' }, options);
  if (o.school) await srv.invoke('saveSchoolInfo', o.school);
  const cls = await srv.invoke('saveClass', { name: o.name, sections: 'A, B' });
  const subjects = [];
  for (let i = 0; i < o.subjects; i++)
    subjects.push(
      await srv.invoke(
        'saveSubject',
        Object.assign(
          {
            classId: cls,
            name: SUBJECTS[i],
            type: i < o.subjects - 2 || o.subjects < 3 ? 'Main' : 'Optional',
          },
          Object.fromEntries(EXAMS.map((e) => ['mm_' + e, MAXIMA[e]])),
        ),
      ),
    );
  const art = await srv.invoke('saveOASubject', {
    classId: cls,
    name: 'Art & Craft',
    type: 'grade',
    order: 1,
  });
  const music = await srv.invoke('saveOASubject', {
    classId: cls,
    name: 'Music',
    type: 'marks',
    max: 50,
    order: 2,
  });
  await srv.invoke('saveWorkingDay', {
    classId: cls,
    studentId: null,
    totalWorkingDays: 220,
    promotedTo: 'Class 6',
    resultDate: '2025-03-31',
  });
  const students = [];
  for (let i = 0; i < o.students; i++) {
    const id = await srv.invoke('saveStudent', {
      name: FIRST[i % FIRST.length] + ' ' + LAST[(i * 7) % LAST.length],
      classId: cls,
      rollNo: String(i + 1),
      section: i % 2 ? 'B' : 'A',
      fatherName: 'Ramesh ' + LAST[i % LAST.length],
      motherName: 'Sunita ' + LAST[i % LAST.length],
      dob: '2014-0' + ((i % 9) + 1) + '-1' + (i % 10),
      photo: i % 5 === 4 ? '' : o.photo,
    });
    students.push(id);
    for (let j = 0; j < subjects.length; j++) {
      const mark = { studentId: id, subjectId: subjects[j], classId: cls };
      EXAMS.forEach((e, k) => {
        mark[e] = Math.min(
          MAXIMA[e],
          Math.round(MAXIMA[e] * (0.3 + ((i * 7 + j * 3 + k) % 13) / 19) * 2) / 2,
        );
        mark[e + '_ab'] = false;
      });
      await srv.invoke('saveMark', mark);
    }
    await srv.invoke('saveOtherActivity', {
      studentId: id,
      classId: cls,
      ['act_' + art]: 'A+',
      ['act_' + music]: 42,
    });
    await srv.invoke('saveWorkingDay', {
      studentId: id,
      classId: cls,
      totalPresent: 200 + (i % 20),
      resultDate: null,
    });
  }
  return { cls, subjects, students };
}

module.exports = { seedResultsClass };
