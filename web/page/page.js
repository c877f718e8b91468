// The page around the browser build: checks for WebGL 2, fetches the program and the content
// package (gzip-compressed, unpacked as they arrive) with a loading bar, keeps the preferences
// in the browser's storage, waits for the tap that lets the browser play sound, and starts the
// game with the command line taken from the page's address:
//   ?scene=1&seconds=20&seed=7&script=<address of a script, or its text>&stats=1&frames=N
// A scripted run starts without the tap and advances 1/60 s per frame, as the desktop's headless
// runs do; what it ends with is kept in window.trainGame for whoever drives the page.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const overlay = $('overlay');
  const params = new URLSearchParams(location.search);
  const opened = performance.now();
  const report = (window.trainGame = {
    state: 'loading', finalHash: null, exitCode: null, stats: null, lines: [],
    firstFrameMs: null, runtimeReadyMs: null, download: { sent: 0, unpacked: 0 }, frames: 0,
  });
  const prefsDir = '/home/web_user/.config/train-game';

  // The engine's touches, for tests: [[id, x, y], ...] in pixels from the lower left.
  report.touches = () => (window.Module && Module._train_touches ? Module.UTF8ToString(Module._train_touches()) : '[]');

  function status(text) { $('status').textContent = text; }
  function fail(text) {
    report.state = 'failed';
    report.failure = text;
    overlay.classList.remove('hidden', 'ready');
    overlay.classList.add('failed');
    $('bar').classList.add('hidden');
    status(text);
  }

  // ---- what this browser must offer ----
  const probe = document.createElement('canvas').getContext('webgl2');
  if (!probe) {
    fail('This browser cannot show the game: it needs WebGL 2, which is missing or switched off here. ' +
         'Try a current Chrome, Firefox or Safari, and check that hardware acceleration is on.');
    return;
  }
  if (typeof DecompressionStream === 'undefined' || typeof WebAssembly === 'undefined') {
    fail('This browser is too old for the game (it needs WebAssembly and DecompressionStream). Please update it.');
    return;
  }

  // ---- the command line from the address ----
  const args = [];
  const flag = (name, option) => { if (params.has(name)) args.push(option, params.get(name)); };
  flag('scene', '--scene');
  flag('seconds', '--seconds');
  flag('frames', '--frames');
  flag('seed', '--seed');
  if (params.get('stats') === '1') args.push('--stats');
  if (params.get('trace') === '1') args.push('--trace-state');
  // Headless: the same run with nothing drawn and no sound, as fast as it goes (tests, benchmarks).
  const headless = params.get('headless') === '1';
  if (headless) args.push('--headless');
  const scripted = params.has('script');
  if (scripted) args.push('--script', '/run/script.txt', '--fixed-step');

  async function scriptText() {
    const s = params.get('script');
    if (/\s/.test(s)) return s;  // the script itself; else the address of one
    const r = await fetch(s);
    if (!r.ok) throw new Error('the script ' + s + ' could not be fetched (HTTP ' + r.status + ')');
    return r.text();
  }

  // ---- downloads with a loading bar ----
  function bytes(n) { return n >= 1048576 ? (n / 1048576).toFixed(1) + ' MB' : Math.round(n / 1024) + ' kB'; }
  let total = 0, received = 0;
  function progress(n) {
    received += n;
    $('fill').style.width = (total ? Math.min(100, (100 * received) / total) : 0).toFixed(1) + '%';
    status('Loading… ' + bytes(received) + ' of ' + bytes(total));
  }
  async function fetchPacked(name) {
    const r = await fetch(name);
    if (!r.ok || !r.body) throw new Error(name + ' could not be fetched (HTTP ' + r.status + ')');
    const reader = r.body.getReader();
    const counted = new ReadableStream({
      async pull(ctrl) {
        const { done, value } = await reader.read();
        if (done) { ctrl.close(); return; }
        progress(value.byteLength);
        ctrl.enqueue(value);
      },
    });
    return new Response(counted.pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
  }
  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error(src + ' could not be loaded'));
      document.body.appendChild(s);
    });
  }

  // ---- preferences in the browser's storage ----
  // The game writes its file whole (temporary file, then rename) in memory; each sync then stores
  // what changed in one IndexedDB transaction, which lands whole or not at all.
  let syncing = false, syncAgain = false;
  function storePrefs() {
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn('warning: the preferences could not be kept in the browser storage: ' + err);
      report.prefsStored = (report.prefsStored || 0) + (err ? 0 : 1);
      if (syncAgain) { syncAgain = false; storePrefs(); }
    });
  }

  function onLine(text, isError) {
    report.lines.push(text);
    const m = /^final state hash ([0-9a-f]+)/.exec(text);
    if (m) report.finalHash = m[1];
    if (/^frame time over/.test(text)) report.stats = text;
    if (!isError) console.log(text);
    else if (/^error: |^train-game: /.test(text)) console.error(text);
    else console.warn(text);
  }

  // ---- starting the game ----
  function start() {
    report.state = 'starting';
    status('Starting…');
    // Two frames so the message shows before the scene loads.
    requestAnimationFrame(() => requestAnimationFrame(() => {
      report.state = 'running';
      Module.callMain(args);
      storePrefs();  // a corrupt file set aside at start-up stays aside
    }));
  }
  function fullScreen() {
    const el = document.documentElement;
    if (document.fullscreenElement || !el.requestFullscreen) return;
    el.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
  }
  function waitForTap() {
    report.state = 'ready';
    overlay.classList.add('ready');
    $('bar').classList.add('hidden');
    status('');
    const go = (e) => {
      e.preventDefault();
      overlay.removeEventListener('pointerup', go);
      window.removeEventListener('keydown', go);
      fullScreen();
      start();
    };
    overlay.addEventListener('pointerup', go);
    window.addEventListener('keydown', go);
  }
  // A phone that left full screen goes back on the next tap.
  $('canvas').addEventListener('touchend', () => { if (report.state === 'running') fullScreen(); });

  window.addEventListener('error', (e) => { if (report.state !== 'failed') fail('The game stopped: ' + e.message); });

  (async () => {
    const manifest = await (await fetch('site.json')).json();
    for (const f of Object.values(manifest.files)) {
      total += f.sent;
      report.download.sent += f.sent;
      report.download.unpacked += f.unpacked;
    }
    const script = scripted ? await scriptText() : null;
    const [wasm, content] = await Promise.all([fetchPacked('train-game.wasm.gz'), fetchPacked('content.data.gz')]);
    report.downloadedMs = performance.now() - opened;
    status('Preparing…');
    window.Module = {
      canvas: $('canvas'),
      print: (t) => onLine(t, false),
      printErr: (t) => onLine(t, true),
      setStatus: () => {},
      getPreloadedPackage: () => content,
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(wasm, imports).then((r) => done(r.instance, r.module),
          (e) => fail('The game could not start: ' + e));
        return {};
      },
      preRun: [() => {
        const FS = Module.FS;
        FS.mkdirTree(prefsDir);
        FS.mount(FS.filesystems.IDBFS, {}, prefsDir);
        Module.addRunDependency('prefs');
        FS.syncfs(true, (err) => {
          if (err) console.warn('warning: the stored preferences could not be read: ' + err);
          Module.removeRunDependency('prefs');
        });
        if (script !== null) {
          FS.mkdirTree('/run');
          FS.writeFile('/run/script.txt', script);
        }
      }],
      onRuntimeInitialized() {
        const t = performance.now();
        status('Preparing the content…');
        window.trainUnpackContent(Module.FS, '/content').then((count) => {
          report.filesUnpacked = count;
          report.unpackMs = performance.now() - t;
          report.runtimeReadyMs = performance.now() - opened;
          if (scripted || headless || params.get('autostart') === '1') start();
          else waitForTap();
        }, (e) => fail('The game could not be prepared: ' + e));
      },
      // A scene loading between frames: the bar shows how far it is. The first scene's bar stays
      // until its first frame; a later one's (the lobby's choice) goes as soon as it is done.
      trainGameLoading(done) {
        report.loadSlices = (report.loadSlices || 0) + 1;
        if (headless) return;
        if (done >= 1) {
          $('fill').style.width = '100%';
          if (report.firstFrameMs) {
            overlay.classList.add('hidden');
            status('');
          }
          return;
        }
        overlay.classList.remove('hidden', 'ready');
        $('bar').classList.remove('hidden');
        $('fill').style.width = (100 * done).toFixed(1) + '%';
        status('Loading the scene… ' + Math.floor(100 * done) + '%');
      },
      trainGameFirstFrame() {
        report.firstFrameMs = performance.now() - opened;
        if (headless) { status('Running headless…'); return; }
        overlay.classList.add('hidden');
        $('canvas').focus();
      },
      trainGameStorageWritten: storePrefs,
      trainGameEnded(code) {
        report.endedMs = performance.now() - opened;
        report.exitCode = code;
        report.state = 'ended';
        if (code !== 0) fail('The game stopped: ' + (report.lines.filter((l) => /train-game: /.test(l)).pop() || 'exit code ' + code));
      },
    };
    // Count frames for the frame rate the page reports, and note every time the page went without
    // a frame for long (a freeze), with what it was doing then; and the longest such wait from
    // opening the page to the game's first frame, when only loading ran.
    report.stalls = [];
    report.longestLoadingWaitMs = 0;
    let lastFrameAt = performance.now();
    const countFrames = (now) => {
      if (report.state === 'running') report.frames++;
      const gap = now - lastFrameAt;
      if (!report.firstFrameMs) report.longestLoadingWaitMs = Math.max(report.longestLoadingWaitMs, Math.round(gap));
      if (gap > 250 && report.stalls.length < 50)
        report.stalls.push({ atMs: Math.round(lastFrameAt - opened), ms: Math.round(gap),
                             state: report.state, status: $('status').textContent, firstFrame: !!report.firstFrameMs });
      lastFrameAt = now;
      requestAnimationFrame(countFrames);
    };
    requestAnimationFrame(countFrames);
    await loadScript('unpack.js');
    await loadScript('content.js');
    await loadScript('train-game.js');
  })().catch((e) => fail('The game could not be loaded: ' + e.message));
})();
