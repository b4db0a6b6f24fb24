// The web edition's benchmark in headless Chromium: load to the first screen, latency from a key
// event to the changed screen painted (typing, assignments) against a page that writes the key
// into one cell, idle CPU, and the site's transfer size. Options: --keys N (40), --loads N (5).
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('../../tests/web/harness');

const option = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const KEYS = option('--keys', 40);
const LOADS = option('--loads', 5);
const FRAME_MS = 1000 / 60;

// Before any script of the page: when each keydown happened, and when the frame after each
// presented screen was painted (a message posted from that frame's animation callback runs
// after its paint).
const PROBE = () => {
  const channel = new MessageChannel();
  const probe = { keys: [], painted: [] };
  channel.port1.onmessage = () => probe.painted.push(performance.now());
  probe.afterPaint = () => channel.port2.postMessage(0);
  window.korvanexPaintProbe = probe;
  // The page calls it only where a test asks for its hooks.
  window.korvanexTest = { afterPaint: probe.afterPaint };
  window.addEventListener('keydown', (e) => probe.keys.push(e.timeStamp), true);
};

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { median: at(0.5), p95: at(0.95), max: s[s.length - 1], n: s.length };
};
const ms = (x) => `${x.toFixed(1)} ms`;

// Each key, one at a time: from its keydown to the first paint after it.
async function latencies(page, keys) {
  const out = [];
  for (const key of keys) {
    const before = await page.evaluate(() => window.korvanexPaintProbe.painted.length);
    await page.keyboard.press(key);
    await page.waitForFunction((n) => window.korvanexPaintProbe.painted.length > n, before);
    out.push(await page.evaluate(() => {
      const p = window.korvanexPaintProbe;
      return p.painted[p.painted.length - 1] - p.keys[p.keys.length - 1];
    }));
    await page.waitForTimeout(20);
  }
  return out;
}

// The page's main thread over `seconds` of no input: all its tasks (the measurement's own
// messages among them), script, and style and layout work.
async function idleCpu(page, seconds) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const metrics = async () =>
    Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  await page.waitForTimeout(1000);
  const a = await metrics();
  await page.waitForTimeout(seconds * 1000);
  const b = await metrics();
  return {
    task: b.TaskDuration - a.TaskDuration,
    script: b.ScriptDuration - a.ScriptDuration,
    restyles: b.RecalcStyleCount - a.RecalcStyleCount + b.LayoutCount - a.LayoutCount,
  };
}

function transferSize(site) {
  let raw = 0;
  let gzip = 0;
  const files = fs.readdirSync(site).filter((f) => fs.statSync(path.join(site, f)).isFile());
  for (const f of files) {
    const bytes = fs.readFileSync(path.join(site, f));
    raw += bytes.length;
    gzip += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { files: files.length, raw, gzip };
}

(async () => {
  const site = h.site();
  const server = await h.serve(site);
  const reference = await h.serve(path.resolve(__dirname));
  const browser = await h.launch();
  const results = {};
  try {
    // Page load to the first screen painted, each in a fresh context (nothing cached).
    const loads = [];
    for (let i = 0; i < LOADS; i++) {
      const context = await browser.newContext({ viewport: { width: 1200, height: 760 } });
      await context.addInitScript(PROBE);
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForFunction(() => window.korvanexPaintProbe.painted.length > 0);
      loads.push(await page.evaluate(() => window.korvanexPaintProbe.painted[0]));
      await context.close();
    }
    results.load = stats(loads);

    const context = await browser.newContext({ viewport: { width: 1200, height: 760 } });
    await context.addInitScript(PROBE);
    const page = await h.open(context, server.url);
    await h.waitForText(page, 'Press HOME');
    results.idle = await idleCpu(page, 5);
    const letters = 'thequickbrownfoxjumpsoverthelazydog'.repeat(3).slice(0, KEYS).split('');
    results.typing = stats(await latencies(page, letters));
    await page.keyboard.press('Home');
    await h.waitForText(page, 'Solve Quote');
    const assignments = 'abcdefghijklmnopqrstuvwxyz'.repeat(3).slice(0, KEYS).split('');
    results.assign = stats(await latencies(page, assignments));
    await context.close();

    const refContext = await browser.newContext({ viewport: { width: 1200, height: 760 } });
    await refContext.addInitScript(PROBE);
    const refPage = await refContext.newPage();
    await refPage.goto(reference.url + 'reference.html');
    results.referenceIdle = await idleCpu(refPage, 5);
    results.reference = stats(await latencies(refPage, letters));
    await refContext.close();
  } finally {
    await browser.close();
    await server.close();
    await reference.close();
  }
  results.size = transferSize(site);

  const r = results;
  const lines = [
    `first screen painted after load   median ${ms(r.load.median)}, max ${ms(r.load.max)} (${r.load.n} loads)`,
    `key to paint, typing               median ${ms(r.typing.median)}, p95 ${ms(r.typing.p95)}, max ${ms(r.typing.max)} (${r.typing.n} keys)`,
    `key to paint, assignments          median ${ms(r.assign.median)}, p95 ${ms(r.assign.p95)}, max ${ms(r.assign.max)} (${r.assign.n} keys)`,
    `key to paint, reference page       median ${ms(r.reference.median)}, p95 ${ms(r.reference.p95)}, max ${ms(r.reference.max)}`,
    `idle over 5 s: main-thread tasks   ${ms(r.idle.task * 1000)} (reference page ${ms(r.referenceIdle.task * 1000)}), script ${ms(r.idle.script * 1000)}, style and layout passes ${r.idle.restyles}`,
    `transfer size                      ${r.size.gzip} bytes gzip (${r.size.raw} bytes, ${r.size.files} files)`,
  ];
  const worst = Math.max(r.typing.p95, r.assign.p95);
  const checks = [
    [`latency p95 within one frame (${ms(FRAME_MS)})`, worst <= FRAME_MS],
    ['latency median within 2x the reference\'s', Math.max(r.typing.median, r.assign.median) <= 2 * r.reference.median],
    ['first screen within 1 s', r.load.max <= 1000],
    ['idle: no script, style or layout; tasks no more than the reference page\'s + 1 ms',
      r.idle.script === 0 && r.idle.restyles === 0 && r.idle.task <= r.referenceIdle.task + 0.001],
  ];
  for (const l of lines) console.log(l);
  for (const [what, ok] of checks) console.log(`${ok ? 'met    ' : 'MISSED '} ${what}`);
  process.exitCode = checks.every(([, ok]) => ok) ? 0 : 1;
})().catch((e) => {
  console.error(e);
  process.exitCode = 2;
});
