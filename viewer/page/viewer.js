// The page of `lidmorph view`: draws what the server's node computed, and sends it the
// frame and the pinned values whenever they change. Nothing here deforms: every point shown
// is a point the plug-in wrote.
import * as THREE from './three.module.js';
import { OrbitControls } from './OrbitControls.js';

const $ = (id) => document.getElementById(id);

const view = {
  info: null,
  frame: 1,
  pins: {},          // plug: value, as accepted by the server
  evaluations: 0,
  error: '',
  latencies: [],     // ms from an input event to the frame drawn with its result
  points: [],        // per geometry, the Float32Array last drawn
  sceneWithValues: '',
};
let inflight = false;
let wanted = null;   // {frame, pins, since}: the newest request not yet sent
let playing = false;

// ---- Drawing

const canvas = $('view');
const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true });
renderer.setPixelRatio(window.devicePixelRatio || 1);
const scene = new THREE.Scene();
scene.background = new THREE.Color(0x1d2126);
const camera = new THREE.PerspectiveCamera(35, 1, 0.01, 10000);
const controls = new OrbitControls(camera, canvas);
controls.enableDamping = false;
scene.add(new THREE.HemisphereLight(0xffffff, 0x40444a, 1.4));
const key = new THREE.DirectionalLight(0xffffff, 1.6);
camera.add(key);
key.position.set(0.5, 0.8, 1);
scene.add(camera);

const lidMaterial = new THREE.MeshStandardMaterial({ color: 0xd9a58f, roughness: 0.6, side: THREE.DoubleSide });
const ghostMaterials = {
  target: new THREE.MeshBasicMaterial({ color: 0x7fb7ff, wireframe: true, transparent: true, opacity: 0.35 }),
  opposite: new THREE.MeshBasicMaterial({ color: 0xc89bff, wireframe: true, transparent: true, opacity: 0.35 }),
};
const geometryMeshes = [];
const ghostMeshes = new Map(); // mesh index: THREE.Mesh
let eyeMesh = null;
let drawPending = false;
let drawnSince = null;

function mayaMatrix(list) { return new THREE.Matrix4().fromArray(list); } // row vectors: column-major for three

function resize() {
  const w = canvas.clientWidth, h = canvas.clientHeight;
  if (canvas.width !== Math.floor(w * renderer.getPixelRatio()) || canvas.height !== Math.floor(h * renderer.getPixelRatio())) {
    renderer.setSize(w, h, false);
    camera.aspect = w / Math.max(h, 1);
    camera.updateProjectionMatrix();
  }
}

function draw(since) {
  if (since !== undefined && (drawnSince === null || since < drawnSince)) drawnSince = since;
  if (drawPending) return;
  drawPending = true;
  requestAnimationFrame(() => {
    drawPending = false;
    resize();
    renderer.render(scene, camera);
    if (drawnSince !== null) {
      view.latencies.push(performance.now() - drawnSince);
      drawnSince = null;
    }
  });
}
controls.addEventListener('change', () => draw());
window.addEventListener('resize', () => draw());

function readMeshes(buffer) {
  const words = new DataView(buffer);
  let at = 0;
  const count = words.getUint32(at, true); at += 4;
  const meshes = [];
  for (let m = 0; m < count; ++m) {
    const vertices = words.getUint32(at, true), corners = words.getUint32(at + 4, true); at += 8;
    const points = new Float32Array(buffer.slice(at, at + vertices * 12)); at += vertices * 12;
    const triangles = new Uint32Array(buffer.slice(at, at + corners * 4)); at += corners * 4;
    meshes.push({ points, triangles });
  }
  return meshes;
}

function meshObject(data, material, matrix) {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(new Float32Array(data.points), 3));
  geometry.setIndex(new THREE.BufferAttribute(data.triangles, 1));
  geometry.computeVertexNormals();
  const mesh = new THREE.Mesh(geometry, material);
  mesh.matrixAutoUpdate = false;
  mesh.matrix.copy(matrix);
  mesh.matrixWorldNeedsUpdate = true;
  return mesh;
}

function eyeObject(eye) {
  const geometry = new THREE.SphereGeometry(eye.radius, 64, 40);
  geometry.rotateX(Math.PI / 2); // poles on Z: the iris on the eye's +Z axis, where it looks
  const position = geometry.getAttribute('position');
  const colours = new Float32Array(position.count * 3);
  for (let v = 0; v < position.count; ++v) {
    const z = position.getZ(v) / eye.radius;
    const colour = z > 0.96 ? [0.05, 0.05, 0.06] : z > 0.85 ? [0.32, 0.45, 0.55] : [0.93, 0.92, 0.9];
    colours.set(colour, v * 3);
  }
  geometry.setAttribute('color', new THREE.BufferAttribute(colours, 3));
  const material = new THREE.MeshStandardMaterial({ vertexColors: true, roughness: 0.25 });
  const mesh = new THREE.Mesh(geometry, material);
  mesh.matrixAutoUpdate = false;
  mesh.matrix.copy(mayaMatrix(eye.matrix));
  return mesh;
}

function frameCamera() {
  const box = new THREE.Box3();
  for (const mesh of geometryMeshes) {
    mesh.updateMatrixWorld(true);
    box.expandByObject(mesh);
  }
  const sphere = box.getBoundingSphere(new THREE.Sphere());
  const distance = Math.max(sphere.radius, 1e-3) / Math.sin(THREE.MathUtils.degToRad(camera.fov / 2)) * 1.05;
  camera.near = distance / 100;
  camera.far = distance * 100;
  camera.position.copy(sphere.center).add(new THREE.Vector3(0.55, 0.3, 1).normalize().multiplyScalar(distance));
  controls.target.copy(sphere.center);
  camera.updateProjectionMatrix();
  controls.update();
}

// Where the first geometry lies on the picture, in CSS pixels: the test's screenshot looks there.
function geometryScreenBox(g = 0) {
  const mesh = geometryMeshes[g];
  const position = mesh.geometry.getAttribute('position');
  const rect = canvas.getBoundingClientRect();
  const p = new THREE.Vector3();
  const box = { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
  for (let v = 0; v < position.count; ++v) {
    p.fromBufferAttribute(position, v).applyMatrix4(mesh.matrixWorld).project(camera);
    const x = rect.left + (p.x + 1) / 2 * rect.width, y = rect.top + (1 - p.y) / 2 * rect.height;
    box.left = Math.min(box.left, x); box.right = Math.max(box.right, x);
    box.top = Math.min(box.top, y); box.bottom = Math.max(box.bottom, y);
  }
  return box;
}

function showGhosts(ghosts) {
  const shown = new Set(ghosts.map((g) => g.mesh + ':' + g.kind));
  for (const [key, mesh] of ghostMeshes) mesh.visible = shown.has(key) && $('show-' + mesh.userData.kind + 's').checked;
  for (const ghost of ghosts) {
    const key = ghost.mesh + ':' + ghost.kind;
    if (ghostMeshes.has(key)) continue;
    const mesh = meshObject(view.meshes[ghost.mesh], ghostMaterials[ghost.kind], mayaMatrix(view.info.geometry[0].worldMatrix));
    mesh.userData.kind = ghost.kind;
    mesh.visible = $('show-' + ghost.kind + 's').checked;
    ghostMeshes.set(key, mesh);
    scene.add(mesh);
  }
}

// ---- The panel

const rows = new Map(); // plug: {row, slider, number, name cell, attribute}

// An attribute without limits gets a slider of -1 to 1, or as far as its value; the text box takes any value.
function softRange(attribute, value, exists) {
  const bound = exists && value !== -1000 ? Math.max(1, Math.abs(value)) : 1;
  return [attribute.min ?? -bound, attribute.max ?? bound];
}

function fixed(value) { return Number.isInteger(value) ? String(value) : String(Number(value.toPrecision(6))); }

function ensureRow(plug, attribute, group) {
  if (rows.has(plug)) return rows.get(plug);
  const table = $('attributes');
  let header = table.querySelector(`tbody[data-group="${group}"]`);
  if (!header) {
    header = document.createElement('tbody');
    header.dataset.group = group;
    header.innerHTML = `<tr><th colspan="4">${group === 'keyable' ? 'Keyable' : 'Channel box'}</th></tr>`;
    table.append(header);
  }
  const tr = document.createElement('tr');
  const name = document.createElement('td');
  name.className = 'plug';
  name.textContent = plug;
  name.title = `${attribute.name} (${attribute.shortName})` +
    (attribute.min !== null || attribute.max !== null ? `, ${attribute.min ?? '-'} to ${attribute.max ?? '-'}` : '');
  const sliderCell = document.createElement('td');
  sliderCell.className = 'slider';
  const numberCell = document.createElement('td');
  numberCell.className = 'number';
  const unpinCell = document.createElement('td');
  unpinCell.className = 'unpin';
  let slider, number;
  if (attribute.enumFields) {
    slider = document.createElement('select');
    for (const field of attribute.enumFields) slider.add(new Option(field.name, field.value));
    slider.addEventListener('change', (event) => pin(plug, Number(slider.value), event.timeStamp));
  } else {
    slider = document.createElement('input');
    slider.type = 'range';
    slider.step = 'any';
    slider.addEventListener('input', (event) => pin(plug, Number(slider.value), event.timeStamp));
    number = document.createElement('input');
    number.type = 'text';
    number.inputMode = 'decimal';
    number.addEventListener('change', (event) => {
      const value = Number(number.value.trim());
      // Sent as typed, in range or not: the server checks it as a scene value, with the run's message.
      pin(plug, number.value.trim() === '' || Number.isNaN(value) ? number.value : value, event.timeStamp);
    });
    numberCell.append(number);
  }
  slider.dataset.plug = plug;
  if (number) number.dataset.plug = plug;
  sliderCell.append(slider);
  const unpin = document.createElement('button');
  unpin.type = 'button';
  unpin.textContent = '×';
  unpin.title = 'Unpin: back to the scene\'s value';
  unpin.hidden = true;
  unpin.addEventListener('click', (event) => {
    const pins = { ...view.pins };
    delete pins[plug];
    request(view.frame, pins, event.timeStamp);
  });
  unpinCell.append(unpin);
  tr.append(name, sliderCell, numberCell, unpinCell);
  // Rows in the attribute table's order, elements by index.
  const order = (p) => [view.info.attributes.findIndex((a) => a.name === p.replace(/\[.*$/, '')),
    Number((p.match(/\[(\d+)\]/) || [0, 0])[1])];
  const [a, i] = order(plug);
  let before = null;
  for (const other of header.querySelectorAll('tr[data-plug]')) {
    const [oa, oi] = order(other.dataset.plug);
    if (oa > a || (oa === a && oi > i)) { before = other; break; }
  }
  tr.dataset.plug = plug;
  header.insertBefore(tr, before);
  const entry = { tr, slider, number, name, unpin, attribute };
  rows.set(plug, entry);
  return entry;
}

function showValues(state) {
  const warned = new Set(state.warnings.map((w) => w.plug).filter((p) => p));
  for (const [plug, { value, exists, notRead }] of Object.entries(state.values)) {
    const attribute = view.info.attributes.find((a) => a.name === plug.replace(/\[.*$/, ''));
    if (!attribute) continue;
    const pinned = Object.hasOwn(view.pins, plug);
    // An element the pass never reads gets no slider; one the scene or a pin gave is shown, marked.
    if (notRead && !exists && !pinned) {
      if (rows.has(plug)) rows.get(plug).tr.hidden = true;
      continue;
    }
    const row = ensureRow(plug, attribute, attribute.keyable ? 'keyable' : 'channelBox');
    row.tr.hidden = false;
    row.name.classList.toggle('pinned', pinned);
    row.name.classList.toggle('warned', warned.has(plug));
    row.name.classList.toggle('notread', Boolean(notRead));
    if (notRead) row.name.dataset.code = notRead; else delete row.name.dataset.code;
    row.slider.disabled = Boolean(notRead);
    if (row.number) row.number.disabled = Boolean(notRead);
    row.tr.title = notRead ? `not read by the pass [${notRead}]` : '';
    row.unpin.hidden = !pinned;
    if (row.number) {
      const [min, max] = softRange(attribute, value, exists);
      row.slider.min = min;
      row.slider.max = max;
      if (document.activeElement !== row.slider) row.slider.value = value;
      if (document.activeElement !== row.number) {
        // No element: the pass uses its own fallback. An element left at -1000 is shown as it is (a trap).
        row.number.value = exists ? fixed(value) : 'unset';
        row.number.title = exists ? '' : 'no such element: the pass uses its own fallback value';
        row.number.classList.remove('refused');
      }
    } else if (document.activeElement !== row.slider) {
      row.slider.value = String(value);
    }
  }
  const list = $('warnings');
  list.replaceChildren(...state.warnings.map((w) => Object.assign(document.createElement('li'), { textContent: w.text })));
}

function showError(text, plug) {
  view.error = text;
  $('error').textContent = text;
  $('error').hidden = !text;
  if (plug && rows.get(plug)?.number) rows.get(plug).number.classList.add('refused');
}

// ---- Talking to the server

function pin(plug, value, since) {
  request(view.frame, { ...view.pins, [plug]: value }, since, plug);
}

function request(frame, pins, since, plug) {
  wanted = { frame, pins, since: wanted ? Math.min(wanted.since, since) : since, plug };
  send();
}

async function send() {
  if (inflight || !wanted) return;
  const job = wanted;
  wanted = null;
  inflight = true;
  const started = performance.now();
  try {
    const response = await fetch('api/evaluate', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ frame: job.frame, values: job.pins }),
    });
    if (!response.ok) {
      const body = await response.json().catch(() => ({ error: `the server answered ${response.status}` }));
      // The sliders go back to what is shown; the refused text stays where it was typed.
      if (view.state) showValues(view.state);
      showError(body.error, job.plug);
    } else {
      apply(await response.arrayBuffer(), job);
      showError('');
      $('status').textContent = `frame ${job.frame}: evaluated and sent in ${(performance.now() - started).toFixed(1)} ms`;
    }
  } catch (error) {
    showError(`lidmorph view: no answer from the server (${error.message}); is the command still running?`);
  } finally {
    inflight = false;
    ++view.evaluations;
    send();
  }
}

function apply(buffer, job) {
  const words = new DataView(buffer);
  const headerSize = words.getUint32(0, true);
  const state = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, headerSize)));
  let at = 4 + headerSize;
  view.points = state.points.map((count, g) => {
    const points = new Float32Array(buffer, at, count * 3);
    at += count * 12;
    const position = geometryMeshes[g].geometry.getAttribute('position');
    position.array.set(points);
    position.needsUpdate = true;
    geometryMeshes[g].geometry.computeVertexNormals();
    return points;
  });
  view.frame = job.frame;
  view.pins = job.pins;
  view.state = state;
  $('frame').value = job.frame;
  $('frame-number').textContent = job.frame;
  showGhosts(state.ghosts);
  if (eyeMesh && state.eyeMatrix) {
    const turn = mayaMatrix(state.eyeMatrix).setPosition(0, 0, 0);
    eyeMesh.matrix.copy(mayaMatrix(view.info.eye.matrix)).multiply(turn);
  }
  showValues(state);
  draw(job.since);
}

// ---- Start

async function start() {
  const [info, meshes] = await Promise.all([
    fetch('api/scene').then((r) => r.json()),
    fetch('api/meshes').then((r) => r.arrayBuffer()),
  ]);
  view.info = info;
  view.meshes = readMeshes(meshes);
  document.title = `lidmorph view: ${info.file}`;
  $('scene-name').textContent = `${info.file}: node ${info.name}, ${info.geometry.length} ` +
    `${info.geometry.length === 1 ? 'geometry' : 'geometries'}`;
  $('export-beside').textContent = info.file;
  $('frame').max = info.frames;
  $('frame-count').textContent = info.frames;
  info.geometry.forEach((g, index) => {
    const mesh = meshObject(view.meshes[index], lidMaterial, mayaMatrix(g.worldMatrix));
    geometryMeshes.push(mesh);
    scene.add(mesh);
  });
  if (info.eye) {
    eyeMesh = eyeObject(info.eye);
    scene.add(eyeMesh);
  } else {
    $('show-eye').parentElement.hidden = true;
  }
  frameCamera();
  draw(); // the rest shape, until the first frame comes (a scene may play none)

  $('frame').addEventListener('input', (event) => request(Number($('frame').value), view.pins, event.timeStamp));
  for (const kind of ['targets', 'opposites']) {
    $('show-' + kind).addEventListener('change', () => { if (view.state) showGhosts(view.state.ghosts); draw(); });
  }
  $('show-eye').addEventListener('change', () => { if (eyeMesh) eyeMesh.visible = $('show-eye').checked; draw(); });
  $('show-wire').addEventListener('change', () => { lidMaterial.wireframe = $('show-wire').checked; draw(); });
  $('clear').addEventListener('click', (event) => request(view.frame, {}, event.timeStamp));
  $('play').addEventListener('click', () => {
    playing = !playing;
    $('play').textContent = playing ? 'stop' : 'play';
    if (playing) play();
  });
  $('export').addEventListener('click', exportScene);
  $('export-close').addEventListener('click', () => $('export-dialog').close());
  request(1, {}, performance.now());
}

function play() {
  if (!playing) return;
  if (!inflight && !wanted) request(view.frame % view.info.frames + 1, view.pins, performance.now());
  setTimeout(play, 1000 / 24);
}

async function exportScene() {
  const response = await fetch('api/scene-with-values', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ values: view.pins }),
  });
  if (!response.ok) {
    showError((await response.json()).error);
    return;
  }
  view.sceneWithValues = await response.text();
  $('export-text').value = view.sceneWithValues;
  const link = $('export-download');
  if (link.href) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([view.sceneWithValues], { type: 'application/json' }));
  link.download = view.info.file.replace(/^.*\//, '').replace(/\.json$/, '') + '-with-values.json';
  $('export-dialog').showModal();
}

// What the browser test reads: the points drawn, and whether the page has caught up.
window.lidmorphView = {
  view,
  settled: () => !inflight && !wanted && !drawPending,
  points: (g) => Array.from(view.points[g] || []),
  geometryScreenBox,
  exportScene,
};

start().catch((error) => showError(`lidmorph view: the page could not start: ${error.message}`));
