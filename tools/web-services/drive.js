// Opens the check's page in Chromium with the clipboard and notifications allowed, downloads kept
// in DOWNLOADS, clicks it as a player would, and prints what the page printed, new tabs, the
// clipboard and the downloaded files. Usage: node drive.js PORT TIME DOWNLOADS
// (TIME: a path of the server, or other:PATH for the same path of the other origin).
const puppeteer = require('puppeteer-core');
const fs = require('fs');
(async () => {
  const port = Number(process.argv[2] || 8765), time = process.argv[3] || '/time';
  const origin = `http://localhost:${port}`;
  const timeUrl = time.startsWith('other:') ? `http://127.0.0.1:${port}` + time.slice(6) : origin + time;
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: process.env.HEADFUL ? false : 'new',
    args: ['--no-sandbox', '--enable-features=SharedArrayBuffer'] });
  browser.on('targetcreated', t => console.log('NEW TAB ' + t.url()));
  const context = browser.defaultBrowserContext();
  await context.overridePermissions(origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write', 'notifications']);
  const page = await browser.newPage();
  const downloads = process.argv[4];
  fs.rmSync(downloads, { recursive: true, force: true }); fs.mkdirSync(downloads);
  const cdp = await page.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.evaluateOnNewDocument(() => {
    const Real = window.Notification;
    window.Notification = function(title, options) { console.log('NOTIFICATION ' + title + ' | ' + (options && options.body)); return new Real(title, options); };
    Object.defineProperty(window.Notification, 'permission', { get: () => Real.permission });
    window.Notification.requestPermission = () => Real.requestPermission();
  });
  let done;
  const finished = new Promise(r => (done = r));
  page.on('console', m => { console.log(m.text()); if (m.text() === 'DONE') done(); });
  page.on('pageerror', e => console.log('PAGE ERROR ' + e));
  await page.goto(`${origin}/?time=${encodeURIComponent(timeUrl)}`);
  await page.bringToFront();
  await new Promise(r => setTimeout(r, 700));
  await page.mouse.click(20, 20);
  console.log('CLICKED');
  await Promise.race([finished, new Promise(r => setTimeout(r, 20000))]);
  console.log('CLIPBOARD ' + JSON.stringify(await page.evaluate(() => navigator.clipboard.readText().catch(e => 'unreadable: ' + e))));
  await new Promise(r => setTimeout(r, 500));
  for (const f of fs.readdirSync(downloads)) console.log('DOWNLOADED ' + f + ' ' + fs.statSync(downloads + '/' + f).size + ' bytes');
  await browser.close();
})();
