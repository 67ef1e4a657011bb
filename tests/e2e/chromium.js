// How the tests and benchmarks start Debian's Chromium: headless, as root, with nothing reaching
// out to the network. Never a downloaded browser.
module.exports = {
  executablePath: '/usr/bin/chromium',
  args: [
    '--no-sandbox',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-quic',
  ],
};
