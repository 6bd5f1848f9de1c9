// The settings panel, built from the core's table of settings (the JSON of
// df_schema, as `duoframe-convert --settings-schema` prints it): one folded
// section per group, one control per conversion setting by its kind, with
// the table's captions, ranges, steps, words and defaults. Values are kept
// as the table's text forms ("-20", "1.05", "interlace", "50%,30%", "on").
//
//   const panel = buildControls(container, table, onChange);
//   panel.settingsText()   // the settings file's text of the values not at their default
//   panel.address()        // the same as an address fragment: "dither=interlace&red=-20"
//   panel.apply(params)    // values by key (a URLSearchParams or a Map)
//   panel.reset(start)     // every setting at its default, then `start`'s values

const stripMnemonic = (caption) => caption.replace(/&(.)/g, '$1');

// The text form of a number at a setting's precision.
function numberText(setting, value) {
  return Number(value).toFixed(setting.precision || 0);
}

function describe(setting) {
  const caption = stripMnemonic(setting.caption);
  // One-letter captions (the channel offsets' R, G, B) say little alone.
  return caption.length <= 2 ? `${caption}: ${setting.help}` : caption;
}

function rangeInput(id, setting, value, label) {
  const input = document.createElement('input');
  input.type = 'range';
  input.id = id;
  input.min = setting.minimum;
  input.max = setting.maximum;
  input.step = 10 ** -(setting.precision || 0);
  input.value = value;
  input.title = setting.help;
  const text = document.createElement('label');
  text.htmlFor = id;
  const shown = document.createElement('output');
  shown.htmlFor = id;
  text.append(`${label} `, shown);
  const show = () => { shown.textContent = numberText(setting, input.value) + setting.unit; };
  input.addEventListener('input', show);
  return { input, label: text, show };
}

// One setting's control: {elements, get() -> text, set(text), show()}.
function controlOf(setting, changed) {
  const id = `setting-${setting.key}`;
  const choices = setting.choices || [];
  if (setting.kind === 'integer' || setting.kind === 'real') {
    const range = rangeInput(id, setting, setting.default, describe(setting));
    range.input.addEventListener('input', changed);
    return {
      elements: [range.label, range.input],
      get: () => numberText(setting, range.input.value),
      set: (text) => { range.input.value = Number(text); range.show(); },
      show: range.show,
    };
  }
  if (setting.kind === 'position') {
    const [x, y] = setting.default;
    const across = rangeInput(`${id}-x`, setting, x, `${describe(setting)}, across`);
    const down = rangeInput(`${id}-y`, setting, y, 'down');
    for (const range of [across, down]) range.input.addEventListener('input', changed);
    return {
      elements: [across.label, across.input, down.label, down.input],
      get: () => `${numberText(setting, across.input.value)}%,${numberText(setting, down.input.value)}%`,
      set: (text) => {
        const preset = choices.find((c) => c.word === text);
        const [a, b] = preset ? [preset.number, preset.second] : text.split(',').map((v) => parseFloat(v));
        across.input.value = a;
        down.input.value = b;
        across.show();
        down.show();
      },
      show: () => { across.show(); down.show(); },
    };
  }
  // A few choices are radio buttons, and so are all the ways of dithering
  // (the modes among them are what a user looks for first); longer lists
  // are a menu.
  if (setting.kind === 'choice' && (choices.length <= 4 || setting.key === 'dither')) {
    const group = document.createElement('div');
    group.role = 'radiogroup';
    group.className = 'choices';
    const heading = document.createElement('span');
    heading.id = `${id}-label`;
    heading.textContent = describe(setting);
    group.setAttribute('aria-labelledby', heading.id);
    group.title = setting.help;
    group.append(heading);
    for (const choice of choices) {
      const label = document.createElement('label');
      label.title = choice.help;
      const input = document.createElement('input');
      input.type = 'radio';
      input.name = setting.key;
      input.value = choice.word;
      input.checked = choice.word === setting.default;
      input.addEventListener('change', changed);
      label.append(input, ` ${stripMnemonic(choice.caption)}`);
      group.append(label);
    }
    return {
      elements: [group],
      get: () => group.querySelector('input:checked').value,
      set: (text) => { for (const input of group.querySelectorAll('input')) input.checked = input.value === text; },
      show: () => {},
    };
  }
  if (setting.kind === 'choice' || setting.kind === 'file') {
    // A file setting: its built-in words, and the files read (addFile).
    const select = document.createElement('select');
    select.id = id;
    select.title = setting.help;
    for (const choice of choices) select.add(new Option(stripMnemonic(choice.caption), choice.word));
    select.value = setting.defaultText;
    select.addEventListener('change', changed);
    const label = document.createElement('label');
    label.htmlFor = id;
    label.textContent = describe(setting);
    return {
      elements: [label, select],
      get: () => select.value,
      set: (text) => { if ([...select.options].some((o) => o.value === text)) select.value = text; },
      show: () => {},
      addFile: (name) => {
        if (![...select.options].some((o) => o.value === name)) select.add(new Option(`File: ${name}`, name));
        select.value = name;
      },
    };
  }
  if (setting.kind === 'flag') {
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.type = 'checkbox';
    input.id = id;
    input.checked = setting.default === true;
    input.addEventListener('change', changed);
    label.title = setting.help;
    label.append(input, ` ${describe(setting)}`);
    return {
      elements: [label],
      get: () => (input.checked ? 'on' : 'off'),
      set: (text) => { input.checked = text === 'on'; },
      show: () => {},
    };
  }
  // Text: empty stands for the default (the front end's choice).
  const input = document.createElement('input');
  input.type = 'text';
  input.id = id;
  input.title = setting.help;
  input.addEventListener('change', changed);
  const label = document.createElement('label');
  label.htmlFor = id;
  label.textContent = describe(setting);
  return {
    elements: [label, input],
    get: () => input.value || setting.defaultText,
    set: (text) => { input.value = text; },
    show: () => {},
  };
}

function isDefault(setting, text) {
  if (setting.kind === 'integer' || setting.kind === 'real') return Number(text) === setting.default;
  if (setting.kind === 'position') {
    const [x, y] = text.split(',').map((v) => parseFloat(v));
    return x === setting.default[0] && y === setting.default[1];
  }
  return text === setting.defaultText;
}

// A value as the settings file writes it: text and file values in quotes.
function fileValue(setting, text) {
  return setting.kind === 'text' || setting.kind === 'file'
    ? `"${text.replace(/[\\"]/g, (c) => '\\' + c)}"` : text;
}

function fileLine(setting, text) {
  return `${setting.key} = ${fileValue(setting, text)}`;
}

// firstGroups, lastGroups: group captions to show first and last, the rest in table order.
export function buildControls(container, table, onChange, { firstGroups = [], lastGroups = [] } = {}) {
  const settings = table.filter((s) => s.scope === 'conversion');
  const controls = new Map();
  const sections = new Map();
  const groups = [...new Set(settings.map((s) => s.group))];
  const rank = (group) => (firstGroups.includes(group) ? -1 : lastGroups.includes(group) ? 1 : 0);
  groups.sort((a, b) => rank(a) - rank(b));
  for (const group of groups) {
    const section = document.createElement('details');
    section.open = true;
    const summary = document.createElement('summary');
    summary.textContent = stripMnemonic(group);
    section.append(summary);
    sections.set(group, section);
    container.append(section);
  }
  for (const setting of settings) {
    const control = controlOf(setting, () => { control.show(); onChange(setting.key); });
    control.show();
    controls.set(setting.key, control);
    sections.get(setting.group).append(...control.elements);
  }
  const changedValues = () => settings
    .map((setting) => [setting, controls.get(setting.key).get()])
    .filter(([setting, text]) => !isDefault(setting, text));
  return {
    sections: [...sections.values()],
    sectionOf: (key) => sections.get(settings.find((s) => s.key === key).group),
    control: (key) => controls.get(key),
    // `extra`: values by key that the text says besides (or instead of) the controls'.
    settingsText: (extra = {}) => [
      ...changedValues().filter(([s]) => !(s.key in extra)).map(([s, text]) => fileLine(s, text)),
      ...Object.entries(extra).map(([key, text]) => fileLine(settings.find((s) => s.key === key), text)),
    ].join('\n'),
    address: () => new URLSearchParams(changedValues().map(([s, text]) => [s.key, text])).toString(),
    apply(params) {
      for (const [key, text] of params) controls.get(key)?.set(text);
    },
    reset(start = []) {
      for (const setting of settings) controls.get(setting.key).set(setting.defaultText);
      this.apply(start);
    },
  };
}
