// The two picture panes: the source (framed and adjusted) and the C64
// picture in the chosen view, side by side where both fit at the same
// whole-number scale of at least 2, else one pane with a split slider
// (source left of it, C64 right). Both show one zoom and pan: the mouse
// wheel or a pinch zooms by whole steps about the pointer, a drag pans, a
// double-click fits the picture again (the keys: Ctrl+Plus, Ctrl+Minus,
// Ctrl+0 fit, Ctrl+1 one to one). While e.picking() says so, a press,
// a drag and a release pick the picture pixels under the pointer instead
// (e.onPick(x, y, 'down' | 'move' | 'up')). A pointer moved over the C64
// picture with no button down names its pixel (e.onHover(x, y)); the cell
// grid (e.grid, shown while e.gridOn is checked) marks the 8x8 cells over it.
//
// Views: 'blend' (the engine's preview), 'frameA', 'frameB' (the two video
// frames of the C64's display model), 'c64' (their blend, as a PAL C64 shows
// it) and 'flicker' (the two frames alternating at the machine's rate, 50 Hz
// PAL or 60 Hz NTSC, driven by requestAnimationFrame).

export const WIDTH = 320;  // the picture, in pixels
export const HEIGHT = 200;
const GAP = 16;       // between the panes, as style.css has it
const MAX_ZOOM = 32;
const CAPTIONS = {
  blend: 'C64: blend', frameA: 'C64: frame A', frameB: 'C64: frame B',
  c64: 'C64: as a PAL C64 shows it',
};

function pictureCanvas(rgba) {
  const canvas = document.createElement('canvas');
  canvas.width = WIDTH;
  canvas.height = HEIGHT;
  canvas.getContext('2d').putImageData(new ImageData(rgba, WIDTH, HEIGHT), 0, 0);
  return canvas;
}

export function createViewer(e) {
  let pictures = null;  // {source, blend, frameA, frameB, c64}: canvases
  let fit = 1;          // the scale the whole picture fits at
  let zoom = 1;
  let x = 0;            // the picture's top-left within the viewport, CSS px
  let y = 0;
  let viewportWidth = WIDTH;
  let viewportHeight = HEIGHT;
  let flickerFrame = -1;
  let animation = 0;
  const canvases = [e.source, e.preview, e.splitSource];
  const placed = [...canvases, e.grid];  // all that zoom and pan move
  const CELL = 8;  // a cell's side, in picture pixels

  function draw(canvas, picture) {
    const context = canvas.getContext('2d');
    if (picture) context.drawImage(picture, 0, 0);
    else context.clearRect(0, 0, WIDTH, HEIGHT);
  }

  function drawPreview() {
    const kind = e.view.value;
    if (kind === 'flicker') {
      e.previewCaption.textContent = `C64: frames A and B alternating at ${e.frameRate()} Hz`;
      flickerFrame = -1;
      if (!animation) animation = requestAnimationFrame(flicker);
      return;
    }
    cancelAnimationFrame(animation);
    animation = 0;
    e.previewCaption.textContent = CAPTIONS[kind];
    e.preview.dataset.frame = '';
    draw(e.preview, pictures && pictures[kind]);
  }

  function flicker(now) {
    animation = requestAnimationFrame(flicker);
    const frame = Math.floor((now / 1000) * e.frameRate()) % 2;
    if (frame === flickerFrame) return;
    flickerFrame = frame;
    e.preview.dataset.frame = frame ? 'B' : 'A';
    draw(e.preview, pictures && (frame ? pictures.frameB : pictures.frameA));
  }

  // The picture where the zoom leaves it: centred where it is narrower than
  // the viewport, else kept covering it.
  function place() {
    const width = WIDTH * zoom;
    const height = HEIGHT * zoom;
    x = width <= viewportWidth ? (viewportWidth - width) / 2 : Math.min(0, Math.max(viewportWidth - width, x));
    y = height <= viewportHeight ? (viewportHeight - height) / 2 : Math.min(0, Math.max(viewportHeight - height, y));
    for (const canvas of placed) {
      canvas.style.width = `${width}px`;
      canvas.style.height = `${height}px`;
      canvas.style.transform = `translate(${x}px, ${y}px)`;
    }
    e.grid.style.backgroundSize = `${CELL * zoom}px ${CELL * zoom}px`;
    e.grid.hidden = !e.gridOn.checked;
    e.zoomValue.textContent = `${zoom}×`;
    e.splitCover.style.width = `${(viewportWidth * e.split.value) / 1000}px`;
  }

  function zoomTo(next, atX = viewportWidth / 2, atY = viewportHeight / 2) {
    next = Math.max(1, Math.min(MAX_ZOOM, Math.round(next)));
    if (next === zoom) return;
    x = atX - ((atX - x) * next) / zoom;
    y = atY - ((atY - y) * next) / zoom;
    zoom = next;
    place();
  }

  // The panes' arrangement and the largest whole-number scale that fits the
  // space beside the settings and below the toolbar.
  function fitPanes() {
    const stage = e.stage.getBoundingClientRect();
    const width = e.stage.clientWidth;
    const captions = 60;  // a caption, and the split slider
    const height = Math.max(HEIGHT, innerHeight - Math.max(0, stage.top + scrollY) - captions);
    const single = Math.max(1, Math.floor(Math.min(width / WIDTH, height / HEIGHT)));
    const pair = Math.floor(Math.min((width - GAP) / 2 / WIDTH, height / HEIGHT));
    const chosen = e.panes.value;
    const side = chosen === 'side' ? pair >= 1 : chosen === 'auto' && (pair >= 2 || (pair >= 1 && pair === single));
    e.stage.dataset.panes = side ? 'side' : 'split';
    const scale = side ? pair : single;
    const refit = zoom === fit;
    fit = scale;
    viewportWidth = WIDTH * scale;
    viewportHeight = HEIGHT * scale;
    for (const viewport of e.stage.querySelectorAll('.viewport')) {
      viewport.style.width = `${viewportWidth}px`;
      viewport.style.height = `${viewportHeight}px`;
    }
    e.split.style.width = `${viewportWidth}px`;
    if (refit) zoom = fit;
    place();
  }

  // Pointers down on a viewport: one drags, two pinch.
  const pointers = new Map();
  let pinch = null;
  let picking = false;  // a pick's drag under way
  // The pointer's moves go on coming to the viewport outside it (a pointer
  // the browser no longer knows of is left as it is).
  const capture = (viewport, event) => {
    try {
      viewport.setPointerCapture(event.pointerId);
    } catch {
      // gone already
    }
  };
  // The picture pixel under the pointer, to e.onPick (clamped into the
  // picture while a drag goes on).
  const pixelAt = (event) => {
    const box = e.preview.getBoundingClientRect();
    const px = Math.floor(((event.clientX - box.left) / box.width) * WIDTH);
    const py = Math.floor(((event.clientY - box.top) / box.height) * HEIGHT);
    return [px, py, px >= 0 && px < WIDTH && py >= 0 && py < HEIGHT];
  };
  let hovered = '';
  const pickAt = (event, phase) => {
    const [px, py, inside] = pixelAt(event);
    if (inside || phase !== 'down')
      e.onPick(Math.max(0, Math.min(WIDTH - 1, px)), Math.max(0, Math.min(HEIGHT - 1, py)), phase);
  };
  for (const viewport of e.stage.querySelectorAll('.viewport')) {
    viewport.addEventListener('wheel', (event) => {
      event.preventDefault();
      const box = viewport.getBoundingClientRect();
      zoomTo(zoom + (event.deltaY < 0 ? 1 : -1), event.clientX - box.left, event.clientY - box.top);
    }, { passive: false });
    viewport.addEventListener('pointerdown', (event) => {
      if (e.picking() && event.button === 0) {
        capture(viewport, event);
        picking = true;
        pickAt(event, 'down');
        return;
      }
      capture(viewport, event);
      pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
      viewport.classList.add('dragging');
      if (pointers.size === 2) {
        const [a, b] = [...pointers.values()];
        pinch = { distance: Math.hypot(a.x - b.x, a.y - b.y) || 1, zoom };
      }
    });
    viewport.addEventListener('pointermove', (event) => {
      if (picking) return pickAt(event, 'move');
      const last = pointers.get(event.pointerId);
      if (!last) {
        const [px, py, inside] = pixelAt(event);
        if (inside && viewport.contains(e.preview) && `${px} ${py}` !== hovered) {
          hovered = `${px} ${py}`;
          e.onHover(px, py);
        }
        return;
      }
      const now = { x: event.clientX, y: event.clientY };
      pointers.set(event.pointerId, now);
      if (pointers.size === 1) {
        x += now.x - last.x;
        y += now.y - last.y;
        place();
      } else if (pinch && pointers.size === 2) {
        const [a, b] = [...pointers.values()];
        const box = viewport.getBoundingClientRect();
        zoomTo(pinch.zoom * (Math.hypot(a.x - b.x, a.y - b.y) / pinch.distance),
               (a.x + b.x) / 2 - box.left, (a.y + b.y) / 2 - box.top);
      }
    });
    const up = (event) => {
      if (picking) {
        picking = false;
        pickAt(event, 'up');
        return;
      }
      pointers.delete(event.pointerId);
      if (pointers.size < 2) pinch = null;
      if (pointers.size === 0) viewport.classList.remove('dragging');
    };
    viewport.addEventListener('pointerup', up);
    viewport.addEventListener('pointercancel', up);
    viewport.addEventListener('dblclick', () => { zoom = fit; place(); });
  }
  // The desktop's keys: Ctrl+Plus and Ctrl+Minus zoom, Ctrl+0 fits, Ctrl+1
  // shows one screen pixel a picture pixel.
  document.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
    const keys = { '+': () => zoomTo(zoom + 1), '=': () => zoomTo(zoom + 1), '-': () => zoomTo(zoom - 1),
                   '0': () => { zoom = fit; place(); }, '1': () => zoomTo(1) };
    if (!keys[event.key]) return;
    event.preventDefault();
    keys[event.key]();
  });
  e.zoomIn.addEventListener('click', () => zoomTo(zoom + 1));
  e.zoomOut.addEventListener('click', () => zoomTo(zoom - 1));
  e.zoomFit.addEventListener('click', () => { zoom = fit; place(); });
  e.split.addEventListener('input', place);
  e.gridOn.addEventListener('change', place);
  e.panes.addEventListener('change', fitPanes);
  e.view.addEventListener('change', drawPreview);
  addEventListener('resize', fitPanes);
  let stageWidth = 0;
  new ResizeObserver(() => {
    if (e.stage.clientWidth !== stageWidth) { stageWidth = e.stage.clientWidth; fitPanes(); }
  }).observe(e.stage);
  fitPanes();

  return {
    // A result of the worker: RGBA pictures source, preview, frameA, frameB, c64View.
    show(result) {
      pictures = {
        source: pictureCanvas(result.source), blend: pictureCanvas(result.preview),
        frameA: pictureCanvas(result.frameA), frameB: pictureCanvas(result.frameB),
        c64: pictureCanvas(result.c64View),
      };
      e.sourceCaption.textContent = result.ifli ? 'The IFLI file as a PAL C64 shows it' : 'Source';
      draw(e.source, pictures.source);
      draw(e.splitSource, pictures.source);
      drawPreview();
    },
    clear() {
      pictures = null;
      for (const canvas of canvases) draw(canvas, null);
      drawPreview();
    },
  };
}
