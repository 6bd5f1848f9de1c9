// The page: reads the controls, sends the picture and every change to the
// worker (worker.js), and shows what comes back. One request is in the
// worker at a time; a change made meanwhile waits, newer changes replace it
// (the newest setting wins), and an interlace conversion under way is told
// to stop where the page may share memory with the worker.
//
// document.body.dataset.state: 'empty' (no picture), 'converting', 'ready'
// (the downloads belong to the settings shown) or 'error'.

const $ = (id) => document.getElementById(id);
const stopFlag = self.crossOriginIsolated ? new Int32Array(new SharedArrayBuffer(4)) : null;
let worker = null;
startWorker();

const DEFAULTS = { framing: '2', cropX: 50, cropY: 50, aspect: '0', mode: '1', flicker: 32,
                   red: 0, green: 0, blue: 0, palette: '0', brightness: 0, contrast: 0,
                   saturation: 0, gamma: 1 };
const DOWNLOADS = [
  ['prg', 'C64 program'], ['raw', 'Raw IFLI data'], ['gun', 'Gunpaint'], ['fp2', 'Funpaint II'],
  ['pp', 'Pixel Perfect'], ['d64', 'D64 disk'],
];

let pictureName = 'picture';
let hasPicture = false;
let nextId = 1;
let inFlight = null;   // the request in the worker: {id, kind}
let lastResult = null;
let comparing = false;
let chosenAt = 0;
const urls = [];

function setState(state) {
  document.body.dataset.state = state;
}

function checked(name) {
  return document.querySelector(`input[name=${name}]:checked`).value;
}

function settingsOf() {
  return {
    framing: Number($('framing').value), aspect: Number(checked('aspect')),
    cropX: Number($('crop-x').value), cropY: Number($('crop-y').value),
    mode: Number(checked('mode')), flicker: Number($('flicker').value),
    red: Number($('red').value), green: Number($('green').value), blue: Number($('blue').value),
    palette: Number($('palette').value), name: pictureName,
    adjust: { brightness: Number($('brightness').value), contrast: Number($('contrast').value),
              saturation: Number($('saturation').value), gamma: Number($('gamma').value) },
  };
}

// --- Requests to the worker ------------------------------------------------

// Requests not yet sent, oldest first. A conversion reads the settings when
// it is sent, so one queued at the end stands for any number of changes.
let queue = [];

function send(request) {
  if (request.kind === 'open') queue = queue.filter((r) => r.kind === 'palette');
  const last = queue[queue.length - 1];
  if (!(request.kind === 'convert' && last && last.kind === 'convert')) queue.push(request);
  // A conversion under way gives way to whatever comes next.
  if (inFlight && stopFlag && inFlight.kind === 'convert') Atomics.store(stopFlag, 0, 1);
  pump();
}

function pump() {
  if (inFlight || queue.length === 0) return;
  const request = queue.shift();
  if (stopFlag) Atomics.store(stopFlag, 0, 0);
  inFlight = { kind: request.kind, id: nextId++ };
  const message = { type: request.kind, id: inFlight.id };
  if (request.file) message.file = request.file;
  if (request.kind === 'convert') message.settings = settingsOf();
  worker.postMessage(message);
}

function convert() {
  if (!hasPicture) return;
  clearDownloads();
  setState('converting');
  $('status').textContent = 'Converting…';
  send({ kind: 'convert' });
}

function openPicture(file) {
  if (!file) return;
  chosenAt = performance.now();
  pictureName = (file.name || 'picture').replace(/\.[^.]*$/, '') || 'picture';
  hasPicture = false;
  clearDownloads();
  hideError();
  setState('converting');
  $('status').textContent = `Opening ${file.name || 'the picture'}…`;
  send({ kind: 'open', file });
  send({ kind: 'convert' });
}

// A worker whose module has failed for good (out of memory) is replaced by
// a new one; the picture must be opened again.
function startWorker() {
  if (worker) worker.terminate();
  worker = new Worker(new URL('worker.js', import.meta.url), { type: 'module' });
  worker.onmessage = answered;
  worker.onerror = (event) => {
    event.preventDefault();
    answered({ data: { type: 'error', id: inFlight?.id, fatal: true,
                       message: 'The converter stopped (' + (event.message || 'no reason given') + ')' } });
  };
  worker.postMessage({ type: 'init', stopFlag });
}

function answered(event) {
  const message = event.data;
  if (message.type === 'ready') return;
  if (message.type === 'progress') {
    if (inFlight && message.id === inFlight.id) {
      $('progress').hidden = false;
      $('progress').value = message.fraction;
    }
    return;
  }
  if (!inFlight || message.id !== inFlight.id) return;
  const superseded = queue.some((r) => r.kind === 'convert' || r.kind === 'open');
  switch (message.type) {
    case 'opened':
      hasPicture = true;
      $('picture-info').textContent = message.empty
        ? `${pictureName}: an empty file, converted as an empty white picture`
        : `${pictureName}: ${message.width}×${message.height} pixels`;
      break;
    case 'palette':
      $('palette').options[4].disabled = false;
      $('palette').value = '4';
      break;
    case 'done':
      lastResult = message;
      if (superseded) showPictures(); else showResult(message);
      break;
    case 'stopped':
      break;
    case 'error':
      if (inFlight.kind === 'open') {
        hasPicture = false;
        queue = queue.filter((r) => r.kind === 'palette');
      } else if (inFlight.kind === 'palette') {
        queue = queue.filter((r) => r.kind !== 'convert');  // keep the message in sight
      }
      if (message.fatal) {
        hasPicture = false;
        queue = [];
        startWorker();
      }
      showError(message.message);
      break;
  }
  $('progress').hidden = true;
  inFlight = null;
  pump();
}

// --- Showing results -------------------------------------------------------

function draw(canvas, rgba) {
  const context = canvas.getContext('2d');
  context.putImageData(new ImageData(rgba, 320, 200), 0, 0);
}

function showPictures() {
  if (!lastResult) return;
  draw($('source'), lastResult.source);
  const preview = comparing ? lastResult.source
                : $('preview-kind').value === 'c64' ? lastResult.c64View : lastResult.preview;
  draw($('preview'), preview);
  $('preview-caption').textContent = comparing ? 'Source (compare)'
    : $('preview-kind').value === 'c64' ? 'Preview: as a PAL C64 shows it' : 'Preview: simple blend';
  if ($('zoom-dialog').open) drawZoom();
}

function clearDownloads() {
  for (const url of urls) URL.revokeObjectURL(url);
  urls.length = 0;
  $('downloads').replaceChildren();
}

function addDownload(name, label, blob) {
  const url = URL.createObjectURL(blob);
  urls.push(url);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.textContent = `${label} (${name})`;
  $('downloads').append(link);
}

function showResult(result) {
  hideError();
  showPictures();
  clearDownloads();
  for (const [key, label] of DOWNLOADS) {
    const file = result.files[key];
    addDownload(pictureName + file.ending, label, new Blob([file.bytes], { type: 'application/octet-stream' }));
  }
  const canvas = document.createElement('canvas');
  canvas.width = 320;
  canvas.height = 200;
  canvas.getContext('2d').putImageData(new ImageData(result.preview, 320, 200), 0, 0);
  const previewName = `${pictureName}-preview.png`;
  canvas.toBlob((blob) => {
    if (lastResult === result && document.body.dataset.state === 'ready') addDownload(previewName, 'Preview picture', blob);
  }, 'image/png');
  // Both times are kept on the status line's data for benchmarks.
  const sinceChosen = chosenAt ? Math.round(performance.now() - chosenAt) : 0;
  chosenAt = 0;
  const since = sinceChosen ? `, ${sinceChosen} ms after the picture was chosen` : '';
  $('status').textContent = `Converted in ${result.engineMs.toFixed(1)} ms${since}.`;
  $('status').dataset.convertMs = result.engineMs.toFixed(2);
  if (sinceChosen) $('status').dataset.sinceChosenMs = String(sinceChosen);
  setState('ready');
}

function showError(text) {
  clearDownloads();
  $('error').textContent = text.endsWith('.') ? text : text + '.';
  $('error').hidden = false;
  $('status').textContent = 'Nothing converted.';
  setState('error');
}

function hideError() {
  $('error').hidden = true;
  $('error').textContent = '';
}

// --- Whole-number scales, compare and zoom ----------------------------------

function fitScales() {
  const available = document.querySelector('.view').clientWidth;
  const scale = Math.max(1, Math.floor((available - 16) / 2 / 320));
  for (const id of ['source', 'preview']) {
    $(id).style.width = `${320 * scale}px`;
    $(id).style.height = `${200 * scale}px`;
  }
}

function drawZoom() {
  const canvas = $('zoom-canvas');
  const scale = Math.max(1, Math.floor(Math.min((innerWidth - 60) / 320, (innerHeight - 100) / 200)));
  canvas.style.width = `${320 * scale}px`;
  canvas.style.height = `${200 * scale}px`;
  canvas.getContext('2d').drawImage($('preview'), 0, 0);
}

function setComparing(on) {
  if (comparing === on) return;
  comparing = on;
  $('compare').setAttribute('aria-pressed', String(on));
  showPictures();
}

// --- Controls --------------------------------------------------------------

function showValues() {
  for (const id of ['crop-x', 'crop-y']) $(`${id}-value`).textContent = `${$(id).value}%`;
  for (const id of ['flicker', 'red', 'green', 'blue', 'brightness', 'contrast', 'saturation'])
    $(`${id}-value`).textContent = $(id).value;
  $('gamma-value').textContent = Number($('gamma').value).toFixed(2);
  $('crop').hidden = $('framing').value !== '2';
}

function resetControls() {
  $('framing').value = DEFAULTS.framing;
  for (const [id, key] of [['crop-x', 'cropX'], ['crop-y', 'cropY'], ['flicker', 'flicker'], ['red', 'red'],
    ['green', 'green'], ['blue', 'blue'], ['brightness', 'brightness'], ['contrast', 'contrast'],
    ['saturation', 'saturation'], ['gamma', 'gamma']]) $(id).value = DEFAULTS[key];
  document.querySelector(`input[name=aspect][value="${DEFAULTS.aspect}"]`).checked = true;
  document.querySelector(`input[name=mode][value="${DEFAULTS.mode}"]`).checked = true;
  $('palette').value = DEFAULTS.palette;
  showValues();
}

// The inputs are emptied once read, so that choosing the same file again
// (after changing it on disk) opens it again.
$('picture-file').addEventListener('change', () => {
  openPicture($('picture-file').files[0]);
  $('picture-file').value = '';
});
$('palette-file').addEventListener('change', () => {
  const file = $('palette-file').files[0];
  $('palette-file').value = '';
  if (!file) return;
  setState('converting');
  send({ kind: 'palette', file });
  convert();
});
for (const element of document.querySelectorAll('.controls input[type=range]')) {
  element.addEventListener('input', () => { showValues(); convert(); });
}
for (const element of document.querySelectorAll('.controls select, .controls input[type=radio]')) {
  element.addEventListener('change', () => { showValues(); convert(); });
}
$('reset').addEventListener('click', () => { resetControls(); convert(); });
$('preview-kind').addEventListener('change', showPictures);
$('compare').addEventListener('pointerdown', () => setComparing(true));
for (const type of ['pointerup', 'pointerleave', 'blur']) $('compare').addEventListener(type, () => setComparing(false));
$('compare').addEventListener('keydown', (e) => { if (e.key === ' ' || e.key === 'Enter') { e.preventDefault(); setComparing(true); } });
$('compare').addEventListener('keyup', () => setComparing(false));
document.addEventListener('keydown', (e) => { if (e.key === '\\' && !e.target.matches('input[type=number], input[type=text]')) setComparing(true); });
document.addEventListener('keyup', (e) => { if (e.key === '\\') setComparing(false); });
$('zoom').addEventListener('click', () => { $('zoom-dialog').showModal(); drawZoom(); });

// Drag and drop, and paste.
document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (e) => {
  e.preventDefault();
  document.body.classList.remove('dragging');
  const file = [...e.dataTransfer.files][0];
  if (file) openPicture(file);
});
document.addEventListener('paste', (e) => {
  const file = [...(e.clipboardData?.files || [])][0];
  if (file) openPicture(file);
});
addEventListener('resize', fitScales);

resetControls();
fitScales();
setState('empty');
