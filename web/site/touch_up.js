// The touch-up edits (the Touch-up section): the edits as an edit file has
// them (edit_text.h, duoframe-convert --edits), applied by the worker to
// every result. Steps of lines (a stroke, an area, a file loaded) are undone
// and redone whole; tools on the C64 picture add them (pick), files load
// and save them. A fill is kept as the paint lines of the pixels it
// painted (the worker finds the region), as the desktop saves it, so that
// the saved edits replay it on the command line.
//
//   const touchUp = createTouchUp({ $, changed, pickColor, fillAt, refuse,
//                                  restoreSettings, pictureName });
//   touchUp.pick(x, y, 'down' | 'move' | 'up');    // from the viewer
//   touchUp.fill(pixels, color)  // the region fillAt(x, y, color) asked for
//   touchUp.nameColors(names)    // the 16 colours' names, by number
//   touchUp.setLimits(limits)    // the largest brush and detail weight
//   touchUp.showCell(x, y, info) // the cursor's pixel (df_cell_info), -1 none
//   touchUp.showCost(result)     // what the edits on a result cost
//   touchUp.settingsChanged(before, after) // a step of settings (addresses)
//   touchUp.setPaintable(mask)   // 64000 bytes, 1 where a pixel may be painted
//   touchUp.refused(text)        // why a pixel pressed was not painted
//   touchUp.edits()     // {edits, editsName}: what the worker applies
//   touchUp.sinceEdit() // ms since the last edit (once), 0 when none

import { WIDTH, HEIGHT } from './viewer.js';

export function createTouchUp(hooks) {
  const { $ } = hooks;
  const edits = { name: 'edits.txt', steps: [], redo: [] };
  // A step is the lines it added, or a change of the settings
  // ({settings: [before, after], at}: their addresses), undone and redone
  // in the same history, as on the desktop.
  const isEdit = (step) => Array.isArray(step);
  const editLines = () => edits.steps.filter(isEdit).flat();
  let stroke = null;  // the step a drag is making
  let editedAt = 0;   // when the last edit was made, for the time to its preview

  let cost = '';  // what the edits on the result shown cost
  function showEdits() {
    const count = editLines().filter((l) => l.trim() && !l.trim().startsWith('#')).length;
    $('edits-info').textContent = count ? `${count} edits (${edits.name})${cost}` : 'No edits.';
    $('undo').disabled = edits.steps.length === 0;
    $('redo').disabled = edits.redo.length === 0;
  }

  function editsChanged() {
    editedAt = performance.now();
    showEdits();
    hooks.changed();
  }

  function addStep(lines) {
    edits.steps.push(lines);
    edits.redo = [];
    editsChanged();
  }

  // The tool at picture pixel (x, y): a drag paints pixels as one step, or
  // spans the area the step marks.
  function pick(x, y, phase) {
    const tool = $('tool').value;
    if (tool === 'pick') {
      if (phase === 'down') hooks.pickColor(x, y);
    } else if (tool === 'fill') {
      if (phase === 'down') hooks.fillAt(x, y, $('paint-color').value);
    } else if (tool === 'paint') {
      if (phase === 'down') {
        stroke = { lines: [], pixels: new Set(), x, y, added: false };
        brush(x, y);
        if (!stroke.lines.length && Number($('brush-size').value) <= 1) hooks.refuse(x, y);
      } else if (stroke && phase === 'move') {
        // Every point on the line from the last one, as the pointer jumps.
        const steps = Math.max(Math.abs(x - stroke.x), Math.abs(y - stroke.y));
        for (let step = 1; step <= steps; ++step)
          brush(stroke.x + Math.round(((x - stroke.x) * step) / steps), stroke.y + Math.round(((y - stroke.y) * step) / steps));
        stroke.x = x;
        stroke.y = y;
      }
      if (stroke && stroke.lines.length && !stroke.added) {
        stroke.added = true;
        addStep(stroke.lines);
      } else if (stroke && stroke.grew) {
        editsChanged();
      }
      if (stroke) stroke.grew = false;
    } else if (phase === 'down') {
      stroke = { x, y };
    } else if (stroke && phase === 'up') {
      const area = `${Math.min(x, stroke.x)} ${Math.min(y, stroke.y)} ${Math.max(x, stroke.x)} ${Math.max(y, stroke.y)}`;
      addStep([tool === 'detail' ? `detail ${area} ${Number($('detail-weight').value) || 1}` : `${tool} ${area}`]);
    }
    if (phase === 'up') stroke = null;
  }

  // The square brush about picture pixel (x, y), as the desktop's: the
  // pixels the viewer shows in colour, each once a stroke.
  let paintable = null;
  function brush(x, y) {
    const size = Math.max(1, Math.min(maxBrush, Math.round(Number($('brush-size').value)) || 1));
    const x0 = x - Math.floor((size - 1) / 2), y0 = y - Math.floor((size - 1) / 2);
    for (let py = Math.max(0, y0); py < Math.min(HEIGHT, y0 + size); ++py)
      for (let px = Math.max(0, x0); px < Math.min(WIDTH, x0 + size); ++px) {
        const i = py * WIDTH + px;
        if (!paintable[i] || stroke.pixels.has(i)) continue;
        stroke.pixels.add(i);
        stroke.lines.push(`paint ${px} ${py} ${$('paint-color').value}`);
        stroke.grew = true;
      }
  }

  function fill(pixels, color) {
    if (!pixels.length) {
      $('edits-info').textContent = 'Nothing to fill there: the C64 viewer shows that pixel black.';
      return;
    }
    addStep(Array.from(pixels, (i) => `paint ${i % WIDTH} ${Math.floor(i / WIDTH)} ${color}`));
  }

  // The core's limits of the brush and the detail weight.
  let maxBrush = 1;
  function setLimits(limits) {
    maxBrush = limits.brush;
    $('brush-size').max = limits.brush;
    $('brush-size').title = `Brush size in pixels, 1 to ${limits.brush}`;
    $('detail-weight').max = limits.weight;
  }

  let colorNames = [];
  const colorName = (color) => `${color} ${colorNames[color] || ''}`.trim();

  function nameColors(names) {
    colorNames = names;
    for (const option of $('paint-color').options) option.text = colorName(Number(option.value));
  }

  // As the desktop shows it: the pixel, its cell, both frames' pixels there
  // and the colours the pixel's frame may show.
  function showCell(x, y, info) {
    if (info < 0) {
      $('cursor-info').textContent = 'Point at the C64 picture to see its pixel.';
      return;
    }
    const nibble = (i) => (info >> (4 * i)) & 15;
    const available = [2, 3, 4, 5].map((i) => colorName(nibble(i))).join(', ');
    $('cursor-info').textContent = `(${x}, ${y}) cell ${Math.floor(x / 8)}, ${Math.floor(y / 8)}\n`
      + `frame A: ${colorName(nibble(0))}\nframe B: ${colorName(nibble(1))}\n`
      + `${x % 2 ? 'B' : 'A'} may show: ${available}`;
  }

  function undoEdit() {
    if (!edits.steps.length) return;
    const step = edits.steps.pop();
    edits.redo.push(step);
    if (isEdit(step)) editsChanged();
    else settingsMoved(step.settings[0]);
  }

  function redoEdit() {
    if (!edits.redo.length) return;
    const step = edits.redo.pop();
    edits.steps.push(step);
    if (isEdit(step)) editsChanged();
    else settingsMoved(step.settings[1]);
  }

  function settingsMoved(address) {
    showEdits();
    hooks.restoreSettings(address);
  }

  // The settings changed from address `before` to `after`: one step, or
  // the step before grown when it changed the settings a moment ago (a
  // slider dragged).
  function settingsChanged(before, after) {
    const last = edits.steps[edits.steps.length - 1];
    const now = performance.now();
    if (last && !isEdit(last) && now - last.at < 1000) {
      last.settings[1] = after;
      last.at = now;
      if (last.settings[0] === after) edits.steps.pop();
    } else {
      edits.steps.push({ settings: [before, after], at: now });
    }
    edits.redo = [];
    showEdits();
  }

  for (let color = 0; color < 16; ++color) $('paint-color').add(new Option(String(color), String(color)));
  $('paint-color').value = '1';
  $('undo').addEventListener('click', undoEdit);
  $('redo').addEventListener('click', redoEdit);
  const clearEdits = () => { edits.steps = edits.steps.filter((step) => !isEdit(step)); edits.redo = []; };
  $('clear-edits').addEventListener('click', () => { clearEdits(); editsChanged(); });
  $('edits-file').addEventListener('change', async () => {
    const file = $('edits-file').files[0];
    $('edits-file').value = '';
    if (!file) return;
    edits.name = file.name;
    const lines = (await file.text()).split(/\r?\n/);
    clearEdits();
    edits.steps.push(lines);
    editsChanged();
  });
  $('save-edits').addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([editLines().join('\n') + '\n'], { type: 'text/plain' }));
    link.download = `${hooks.pictureName()}-edits.txt`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });
  document.addEventListener('keydown', (e) => {
    if (e.target.matches('input[type=text], input[type=number], textarea')) return;
    // The 16 colours on 0-9 and A-F, as the desktop has them.
    if (!e.ctrlKey && !e.metaKey && !e.altKey && /^[0-9a-f]$/i.test(e.key) && !e.target.matches('select')) {
      $('paint-color').value = String(parseInt(e.key, 16));
      return;
    }
    if (!(e.ctrlKey || e.metaKey)) return;
    const key = e.key.toLowerCase();
    if (key === 'z' && !e.shiftKey) undoEdit();
    else if ((key === 'z' && e.shiftKey) || key === 'y') redoEdit();
    else return;
    e.preventDefault();
  });
  showEdits();

  // The pixels the edits painted and those they changed beside them, from a
  // result ({painted, changedBeside}).
  function showCost(result) {
    cost = result.painted ? `: ${result.painted} pixels painted, ${result.changedBeside} others changed to keep the IFLI rules` : '';
    showEdits();
  }

  return {
    pick,
    settingsChanged,
    setPaintable: (mask) => { paintable = mask; },
    // Why a pixel was not painted, in the core's words.
    refused: (text) => { if (text) $('edits-info').textContent = text; },
    showCost,
    fill,
    nameColors,
    setLimits,
    showCell,
    edits: () => ({ edits: editLines().join('\n'), editsName: edits.name }),
    sinceEdit() {
      const since = editedAt ? performance.now() - editedAt : 0;
      editedAt = 0;
      return since;
    },
  };
}
