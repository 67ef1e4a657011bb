// Lint of the page scripts. They are plain browser scripts that share what the frame and the store
// put on window and the engine commands each page declares (defineCommands([...]) makes a page
// function of each name), so the shared names are read from the scripts rather than listed by hand.
const fs = require('fs');
const path = require('path');
const js = require('@eslint/js');
const globals = require('globals');

function pageScripts(dir, found) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) pageScripts(full, found);
    else if (entry.name.endsWith('.js') && full.includes(path.sep + 'pages' + path.sep)) found.push(full);
  }
  return found;
}

function sharedNames() {
  const names = {};
  for (const file of pageScripts(path.join(__dirname, 'src'), [])) {
    const text = fs.readFileSync(file, 'utf8');
    for (const m of text.matchAll(/window\.([A-Za-z_$][\w$]*)\s*=(?!=)/g)) names[m[1]] = 'readonly';
    for (const list of text.matchAll(/defineCommands\(\[([^\]]*)\]/g)) {
      for (const m of list[1].matchAll(/'([A-Za-z_$][\w$]*)'/g)) names[m[1]] = 'readonly';
    }
  }
  return names;
}

module.exports = [
  {
    files: ['src/**/pages/js/**/*.js'],
    languageOptions: {
      ecmaVersion: 2021,
      sourceType: 'script',
      globals: { ...globals.browser, ...sharedNames(), jspdf: 'readonly', html2canvas: 'readonly' },
    },
    rules: {
      ...js.configs.recommended.rules,
      'no-unused-vars': ['error', { args: 'after-used', caughtErrors: 'none' }],
      'no-shadow': 'error',
      'no-undef': 'error',
      eqeqeq: ['error', 'always'],
    },
  },
];
