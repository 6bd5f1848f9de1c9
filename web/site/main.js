// The page: reads the controls, sends the picture and every change to the
// worker (worker.js), and shows what comes back. One request is in the
// worker at a time; a change made meanwhile waits, newer changes replace it
// (the newest setting wins), and an interlace conversion under way is told
// to stop where the page may share memory with the worker.
//
// document.body.dataset.state: 'loading' (until the settings are built from
// the core's table), 'empty' (no picture), 'converting', 'ready'
// (the downloads belong to the settings shown) or 'error'.

import { storedZip } from './zip.js';
import { createViewer, WIDTH, HEIGHT } from './viewer.js';
import { buildControls } from './controls.js';
import { createTouchUp } from './touch_up.js';

const $ = (id) => document.getElementById(id);
const stopFlag = self.crossOriginIsolated ? new Int32Array(new SharedArrayBuffer(4)) : null;
let worker = null;
startWorker();

// Where the page starts, unlike the command line: the picture scaled to
// fill the screen. A link's address (#...) says every setting itself.
const PAGE_START = [['frame', 'fill']];
// The pictures' settings first; last those that choose the command line's
// file alone (the page offers every form).
const GROUP_ORDER = { firstGroups: ['&Picture'], lastGroups: ['&File'] };

let panel = null;   // the settings controls (controls.js), once the table is in
let forms = [];     // the core's file forms
let fileName = 'picture.png';  // the picture's whole file name, for the command line
let openedFile = null;         // the file open, to open another picture of its disk

let pictureName = 'picture';
let hasPicture = false;
let isIfli = false;    // the picture open is an IFLI file, shown as it is
let nextId = 1;
let inFlight = null;   // the request in the worker: {id, kind}
let lastResult = null;
let chosenAt = 0;
const urls = [];
const touchUp = createTouchUp({
  $, changed: () => convert(), pickColor: (x, y) => send({ kind: 'pick', x, y }), pictureName: () => pictureName,
  fillAt: (x, y, color) => send({ kind: 'region', x, y, color }),
  refuse: (x, y) => send({ kind: 'refusal', x, y }),
  restoreSettings: (address) => {
    panel.reset(new URLSearchParams(address));
    shownAddress = address;
    convert();
  },
});
const viewer = createViewer({
  stage: $('stage'), panes: $('panes'), view: $('view'), split: $('split'),
  zoomValue: $('zoom-value'), zoomIn: $('zoom-in'), zoomOut: $('zoom-out'), zoomFit: $('zoom-fit'),
  source: $('source'), preview: $('preview'), splitSource: $('split-source'), splitCover: $('split-cover'),
  sourceCaption: $('source-caption'), previewCaption: $('preview-caption'),
  picking: () => $('tool').value !== '' && hasPicture,
  onPick: (x, y, phase) => touchUp.pick(x, y, phase),
  // The cursor's pixel, as the worker has it (one question waits at most).
  onHover: (x, y) => { if (hasPicture) send({ kind: 'cell', x, y }); },
  grid: $('cell-grid'), gridOn: $('show-grid'),
  frameRate: () => (panel && panel.control('aspect').get() === 'ntsc' ? 60 : 50),
});

function setState(state) {
  document.body.dataset.state = state;
}

// The page names a disk after the picture, where the command line's default
// is the folder's name: the command line then says the name.
function settingsOf() {
  const diskWords = forms.filter((f) => f.disk).map((f) => f.word);
  const namedDisk = diskWords.includes(panel.control('format').get()) && !panel.control('disk-name').get();
  return { settings: panel.settingsText(namedDisk ? { 'disk-name': pictureName } : {}), name: pictureName, fileName,
           ...touchUp.edits() };
}

// --- Requests to the worker ------------------------------------------------

// Requests not yet sent, oldest first. A conversion reads the settings when
// it is sent, so one queued at the end stands for any number of changes.
let queue = [];

function send(request) {
  if (request.kind === 'open') queue = queue.filter((r) => r.kind === 'palette');
  if (request.kind === 'cell') queue = queue.filter((r) => r.kind !== 'cell');
  const last = queue[queue.length - 1];
  if (!(request.kind === 'convert' && last && last.kind === 'convert')) queue.push(request);
  // A conversion under way gives way to the next conversion or picture.
  if (inFlight && stopFlag && inFlight.kind === 'convert' && (request.kind === 'convert' || request.kind === 'open'))
    Atomics.store(stopFlag, 0, 1);
  pump();
}

function pump() {
  if (inFlight || queue.length === 0) return;
  const request = queue.shift();
  if (stopFlag) Atomics.store(stopFlag, 0, 0);
  inFlight = { kind: request.kind, id: nextId++ };
  const message = { type: request.kind, id: inFlight.id };
  if (request.file) message.file = request.file;
  if (request.picture) message.picture = request.picture;
  if (['pick', 'cell', 'region', 'refusal'].includes(request.kind)) Object.assign(message, { x: request.x, y: request.y, color: request.color });
  if (request.kept) message.kept = request.kept;
  if (request.kind === 'convert' || request.kind === 'command') Object.assign(message, settingsOf());
  worker.postMessage(message, request.kept ? [request.kept.buffer] : []);
}

// Every change of the settings is a step of the undo history.
let shownAddress = null;  // the settings' address the page converts with
function settingsChanged() {
  const address = panel.address();
  if (shownAddress !== null && address !== shownAddress) touchUp.settingsChanged(shownAddress, address);
  shownAddress = address;
  convert();
}

function convert() {
  if (panel) history.replaceState(null, '', '#' + panel.address());
  if (!hasPicture) {
    send({ kind: 'command' });
    return;
  }
  markDownloadsStale();
  setState('converting');
  $('status').textContent = isIfli ? 'Showing…' : 'Converting…';
  send({ kind: 'convert' });
}

// Whatever showed the last picture goes at once: a picture that fails to
// open leaves nothing of the one before.
function forgetPicture() {
  hasPicture = false;
  showDiskPictures([], 0);
  isIfli = false;
  lastResult = null;
  viewer.clear();
  touchUp.showCell(0, 0, -1);
  clearDownloads();
  $('picture-info').textContent = '';
}

function openPicture(file, picture = 0) {
  if (!file) return;
  openedFile = file;
  chosenAt = performance.now();
  forgetPicture();
  hideError();
  const shownName = file.name || 'the picture';
  pictureName = (file.name || 'picture').replace(/\.[^.]*$/, '') || 'picture';
  fileName = file.name || 'picture';
  if (file.size === 0) {
    // As the command line refuses it.
    queue = queue.filter((r) => r.kind === 'palette');
    showError(`${file.name || 'picture'}: file is empty`);
    return;
  }
  setState('converting');
  $('status').textContent = `Opening ${shownName}…`;
  send({ kind: 'open', file, picture });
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
  if (message.type === 'schema') {
    forms = message.forms;
    touchUp.nameColors(message.colorNames);
    touchUp.setLimits(message.editLimits);
    touchUp.setPaintable(message.paintable);
    setUpControls(message.table);
  }
  if (message.type === 'command' && message.id === inFlight?.id) $('command-line').textContent = message.commandLine;
  if (message.type === 'progress') {
    if (inFlight && message.id === inFlight.id) {
      $('progress').hidden = false;
      $('progress').value = message.fraction;
    }
    return;
  }
  if (!inFlight || message.id !== inFlight.id) return;
  if (message.type === 'preview') {
    // The pictures at once, the files to follow.
    viewer.show(message);
    const sinceEdit = touchUp.sinceEdit();
    if (sinceEdit) $('status').dataset.editToPreviewMs = sinceEdit.toFixed(1);
    return;
  }
  const superseded = queue.some((r) => r.kind === 'convert' || r.kind === 'open');
  switch (message.type) {
    case 'opened':
      hasPicture = true;
      isIfli = message.ifli;
      $('picture-info').textContent = message.ifli
        ? `${pictureName}: ${message.form}, shown as it is (the settings do not change it)`
        : `${pictureName}: ${message.width}×${message.height} pixels`;
      showDiskPictures(message.diskPictures || [], message.picture || 0);
      // A worker that read a large picture hands it back as it keeps it and
      // is replaced, so that the memory the decode took goes back to the
      // system.
      if (message.kept) {
        startWorker();
        queue.unshift({ kind: 'kept', kept: message.kept });
      }
      break;
    case 'palette':
      panel.control('palette').addFile(message.name);
      break;
    case 'done':
      lastResult = message;
      if (superseded) viewer.show(message); else showResult(message);
      break;
    case 'pick':
      if (message.color >= 0) $('paint-color').value = String(message.color);
      break;
    case 'cell':
      if (hasPicture) touchUp.showCell(message.x, message.y, message.info);
      break;
    case 'refusal':
      touchUp.refused(message.text);
      break;
    case 'region':
      touchUp.fill(message.pixels, message.color);
      break;
    case 'stopped':
    case 'kept':
    case 'schema':
    case 'command':
      break;
    case 'error':
      if (inFlight.kind === 'open' || inFlight.kind === 'kept') {
        forgetPicture();
        queue = queue.filter((r) => r.kind === 'palette');
      } else if (inFlight.kind === 'palette') {
        queue = queue.filter((r) => r.kind !== 'convert');  // keep the message in sight
      }
      if (message.fatal) {
        forgetPicture();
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

function clearDownloads() {
  for (const url of urls) URL.revokeObjectURL(url);
  urls.length = 0;
  $('downloads').replaceChildren();
}

// While a conversion runs the list keeps its place, its names no longer
// links: they are of the settings before.
function markDownloadsStale() {
  for (const link of $('downloads').querySelectorAll('a')) {
    const span = document.createElement('span');
    span.replaceChildren(...link.childNodes);
    link.replaceWith(span);
  }
  for (const url of urls) URL.revokeObjectURL(url);
  urls.length = 0;
}

const grouped = new Intl.NumberFormat('en');

function addDownload(name, label, blob) {
  const url = URL.createObjectURL(blob);
  urls.push(url);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.textContent = `${label} (${name})`;
  const size = document.createElement('span');
  size.className = 'size';
  size.textContent = ` ${grouped.format(blob.size)} bytes`;
  const item = document.createElement('li');
  item.append(link, size);
  $('downloads').append(item);
}

function pngOf(rgba) {
  const canvas = new OffscreenCanvas(WIDTH, HEIGHT);
  canvas.getContext('2d').putImageData(new ImageData(rgba, WIDTH, HEIGHT), 0, 0);
  return canvas.convertToBlob({ type: 'image/png' });
}

// A file form's words in the downloads list.
function formLabel(form) {
  const what = form.name.replace(/^./, (c) => c.toUpperCase());
  if (form.disk) return `D64 disk with the ${form.name}${form.packed ? ', packed' : ''}`;
  return form.packed ? `${what}, packed (any C64)` : what;
}

async function showResult(result) {
  hideError();
  viewer.show(result);
  $('command-line').textContent = result.commandLine;
  touchUp.showCost(result);
  const files = result.files.map((file) => ({
    name: pictureName + file.ending, label: formLabel(forms[file.form]), bytes: file.bytes }));
  const preview = await pngOf(result.preview);
  if (lastResult !== result || inFlight || queue.length) return;  // a newer one is coming
  files.push({ name: `${pictureName}-preview.png`, label: 'Preview picture',
               bytes: new Uint8Array(await preview.arrayBuffer()) });
  if (lastResult !== result || inFlight || queue.length) return;
  clearDownloads();
  for (const file of files) addDownload(file.name, file.label, new Blob([file.bytes], { type: 'application/octet-stream' }));
  addDownload(`${pictureName}.zip`, 'All of them as one ZIP', storedZip(files));
  // Both times are kept on the status line's data for benchmarks.
  const sinceChosen = chosenAt ? Math.round(performance.now() - chosenAt) : 0;
  chosenAt = 0;
  const since = sinceChosen ? `, ${sinceChosen} ms after the picture was chosen` : '';
  $('status').textContent = isIfli ? `Shown as it is${since}.` : `Converted in ${result.engineMs.toFixed(1)} ms${since}.`;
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

// --- Disks ---------------------------------------------------------------

// The pictures of a D64 disk opened, to choose among.
function showDiskPictures(names, chosen) {
  $('disk-group').hidden = names.length < 2;
  $('disk-picture').replaceChildren(...names.map((name, i) => new Option(name, String(i))));
  if (names.length) $('disk-picture').value = String(chosen);
}

$('disk-picture').addEventListener('change', () => openPicture(openedFile, Number($('disk-picture').value)));

// --- Controls --------------------------------------------------------------

// The settings panel from the core's table; the address's settings, if it
// names any, else the page's start.
function setUpControls(table) {
  panel = buildControls($('settings'), table, settingsChanged, GROUP_ORDER);
  panel.sectionOf('palette').append($('palette-file-holder'));
  const fromAddress = new URLSearchParams(location.hash.slice(1));
  panel.reset(PAGE_START);
  if ([...fromAddress].length) panel.reset(fromAddress);
  // On a narrow screen the settings start folded, below the pictures.
  if (matchMedia('(max-width: 899px)').matches) for (const section of panel.sections) section.open = false;
  if (document.body.dataset.state === 'loading') setState('empty');
  shownAddress = panel.address();
  convert();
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
$('reset').addEventListener('click', () => { panel.reset(PAGE_START); settingsChanged(); });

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

// After one visit the page and its converter are kept for use offline.
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('service_worker.js').catch(() => {});
}

send({ kind: 'schema' });
