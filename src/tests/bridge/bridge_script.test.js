// The page side of the command bridge, run in Node against a recording fetch
// and message channel. It runs src/core/bridge/bridge_script.js with the
// host's values given for its HOST_ names or, when KORVEL_BRIDGE_SCRIPT names
// a file, that file: the script as the host filled it in.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { inspect } = require('node:util');

const filledIn = process.env.KORVEL_BRIDGE_SCRIPT;
const source = fs.readFileSync(filledIn || path.join(__dirname, '../../core/bridge/bridge_script.js'), 'utf8');
// The names the host fills in, from the file its build reads them from.
const names = JSON.parse(fs.readFileSync(path.join(__dirname, '../../core/bridge/protocol.json'), 'utf8'));
const headers = names.headers;
const hostValues = filledIn ? {} : {
  HOST_KEY: 'test-key',
  HOST_OS: names.os,
  HOST_CHANNEL_FETCH: names.channelFetch,
  HOST_BRIDGE: 'ipc://localhost',
  HOST_HEADER_NAMES: headers,
  HOST_MESSAGE_HANDLER: names.messageHandler,
  HOST_CHANNEL_PREFIX: names.channelPrefix,
  HOST_GLOBAL: names.bridgeGlobal,
};

// The members of a request's options, which an engine's fetch reads each of.
const requestMembers = ['body', 'cache', 'credentials', 'duplex', 'headers', 'integrity', 'keepalive', 'method',
  'mode', 'priority', 'redirect', 'referrer', 'referrerPolicy', 'signal', 'window'];

// A fresh page with the script run in it: `answer` makes the bridge's reply,
// `fetchFails` blocks the bridge's address. Its fetch reads the request's
// options as an engine's does, and asks the headers whether they are a list.
function page() {
  const p = { sent: [], posted: [], answer: null, fetchFails: false };
  const fetch = async (url, init) => {
    for (const member of requestMembers) void init[member];
    void init.headers[Symbol.iterator];
    p.sent.push({ url, init });
    if (p.fetchFails) throw new TypeError('blocked');
    return p.answer();
  };
  const window = { fetch, webkit: { messageHandlers: { [names.messageHandler]: { postMessage: (m) => p.posted.push(JSON.parse(m)) } } } };
  new Function('window', ...Object.keys(hostValues), source)(window, ...Object.values(hostValues));
  p.ipc = window[names.bridgeGlobal];
  p.window = window;
  return p;
}

const reply = (status, type, body) => () => new Response(body, { status: 200, headers: Object.assign(
  { 'Content-Type': type }, status ? { [headers.status]: status } : {}) });

if (filledIn) {
  test('the host fills in every name', () => {
    assert.doesNotMatch(source, /HOST_[A-Z_]+/);
  });
}

test('the page sees a frozen global without the key', () => {
  const { ipc } = page();
  assert.equal(ipc.os, names.os);
  assert.ok(Object.isFrozen(ipc));
  assert.equal(JSON.stringify(Object.keys(ipc)).includes('key'), false);
  assert.equal(String(ipc.invoke).includes('test-key'), false);
});

test('JSON arguments are posted with the bridge headers and settle with the answer', async () => {
  const p = page();
  const { ipc, sent } = p;
  p.answer = reply('ok', 'application/json', '"/a/b"');
  assert.equal(await ipc.invoke('plugin:path|join', { paths: ['/a', 'b'] }), '/a/b');
  const request = sent.at(-1);
  assert.equal(request.url, 'ipc://localhost/plugin%3Apath%7Cjoin');
  assert.equal(request.init.method, 'POST');
  assert.equal(request.init.headers['Content-Type'], 'application/json');
  assert.equal(request.init.headers[headers.key], 'test-key');
  assert.match(request.init.headers[headers.callback], /^[0-9]+$/);
  assert.match(request.init.headers[headers.error], /^[0-9]+$/);
  assert.notEqual(request.init.headers[headers.callback], request.init.headers[headers.error]);
  assert.equal(request.init.body, '{"paths":["/a","b"]}');

  // No argument is an empty object.
  await ipc.invoke('plugin:updater|check');
  assert.equal(sent.at(-1).init.body, '{}');

  // Maps, byte arrays and channels inside JSON.
  const channel = new ipc.Channel();
  await ipc.invoke('x', { m: new Map([['a', 1]]), u: new Uint8Array([1, 2]), b: new Uint8Array([3]).buffer, onEvent: channel });
  assert.deepEqual(JSON.parse(sent.at(-1).init.body), { m: { a: 1 }, u: [1, 2], b: [3], onEvent: names.channelPrefix + channel.id });
});

test('raw bytes go with the caller\'s headers, which cannot replace the key', async () => {
  const p = page();
  for (const [arg, bytes] of [[new Uint8Array([37, 80]), [37, 80]], [[1, 2, 300], [1, 2, 44]],
                               [new Uint8Array([9, 8, 7]).subarray(1), [8, 7]], [new Uint16Array([258]).buffer, [2, 1]]]) {
    p.answer = reply('ok', 'application/json', 'null');
    assert.equal(await p.ipc.invoke('plugin:fs|write_file', arg, { headers: { path: 'documents%2Fa.pdf', options: '{"baseDir":16}', [headers.key.toLowerCase()]: 'forged', 'content-type': 'text/plain' } }), null);
    const request = p.sent.at(-1);
    assert.equal(request.init.headers['Content-Type'], 'application/octet-stream');
    assert.deepEqual(Array.from(request.init.body), bytes);
    assert.equal(request.init.headers.path, 'documents%2Fa.pdf');
    assert.equal(request.init.headers.options, '{"baseDir":16}');
    assert.equal(request.init.headers[headers.key], 'test-key');
    assert.equal(request.init.headers['korvel-invoke-key'], undefined);
    assert.equal(request.init.headers['content-type'], undefined);
  }
});

test('refusals reject with the body; plain text and bytes are answers too', async () => {
  const p = page();
  const { ipc } = p;
  p.answer = reply('error', 'application/json', '"Command plugin:fs|read_file not allowed by ACL"');
  await assert.rejects(ipc.invoke('plugin:fs|read_file', {}), (e) => e === 'Command plugin:fs|read_file not allowed by ACL');
  // A header fault's plain text, without a status header.
  p.answer = reply(null, 'text/plain', 'missing Origin header');
  await assert.rejects(ipc.invoke('x', {}), (e) => e === 'missing Origin header');
  p.answer = reply('ok', 'text/plain', 'plain');
  assert.equal(await ipc.invoke('x', {}), 'plain');
  p.answer = reply('ok', 'application/octet-stream', new Uint8Array([5, 6]));
  const buffer = await ipc.invoke('x', {});
  assert.ok(buffer instanceof ArrayBuffer);
  assert.deepEqual(Array.from(new Uint8Array(buffer)), [5, 6]);
});

test('after a blocked address this call and every later one go through the message channel', async () => {
  const p = page();
  const { ipc, sent, posted } = p;
  p.fetchFails = true;
  const viaMessage = ipc.invoke('plugin:fs|write_file', new Uint8Array([1]), { headers: { path: 'p' } });
  await new Promise((r) => setTimeout(r, 10));
  let message = posted.at(-1);
  assert.equal(message.cmd, 'plugin:fs|write_file');
  assert.equal(message.key, 'test-key');
  assert.equal(message.options.customProtocolIpcBlocked, true);
  assert.equal(message.options.headers.path, 'p');
  assert.equal(message.options.headers['Content-Type'], 'application/octet-stream');
  assert.deepEqual(message.payload, [1]);
  ipc.deliver(message.callback, null);
  assert.equal(await viaMessage, null);
  ipc.deliver(message.error, 'late');  // each callback runs once

  const fetches = sent.length;
  const second = ipc.invoke('plugin:path|join', { paths: ['a'] });
  message = posted.at(-1);
  assert.equal(sent.length, fetches);
  assert.deepEqual(message.payload, { paths: ['a'] });
  ipc.deliver(message.error, 'refused');
  await assert.rejects(second, (e) => e === 'refused');
});

// What a page script may lay in wait for the key once the bridge's script
// has run: each trap hands what it catches to `caught` and returns what lifts
// it again.
const onPrototype = (name, descriptor) => {
  Object.defineProperty(Object.prototype, name, { ...descriptor, configurable: true });
  return () => delete Object.prototype[name];
};
// Keeps what is set on an object as its own property, as if nothing were in the way.
const own = (target, name, value) =>
  Object.defineProperty(target, name, { value, writable: true, enumerable: true, configurable: true });
const traps = {
  'a wrapped fetch': (window, caught) => {
    const before = window.fetch;
    window.fetch = (url, init) => caught(init) ?? before(url, init);
    return () => { window.fetch = before; };
  },
  'a wrapped postMessage': (window, caught) => {
    const handler = window.webkit.messageHandlers[names.messageHandler];
    const before = handler.postMessage;
    handler.postMessage = (message) => caught(message) ?? before(message);
    return () => { handler.postMessage = before; };
  },
  'a replaced JSON.stringify': (_window, caught) => {
    const before = JSON.stringify;
    JSON.stringify = (...args) => caught(args[0]) ?? before(...args);
    return () => { JSON.stringify = before; };
  },
  'a setter under the key header\'s name': (_window, caught) =>
    onPrototype(headers.key, { set(value) { caught(value); own(this, headers.key, value); } }),
  'getters that a request\'s options, a header list and a JSON value are asked for': (_window, caught) => {
    const lifts = ['signal', 'credentials', 'mode', 'window', 'toJSON', Symbol.iterator].map((name) =>
      onPrototype(name, { get() { caught(this); }, set(value) { own(this, name, value); } }));
    return () => lifts.forEach((lift) => lift());
  },
};

test('traps a page script lays once the bridge has run see nothing of the key, and calls still work', async () => {
  for (const [name, lay] of Object.entries(traps)) {
    const p = page();
    const caught = [];
    const lift = lay(p.window, (value) => { caught.push(value); });
    try {
      p.answer = reply('ok', 'application/json', '"/a/b"');
      assert.equal(await p.ipc.invoke('plugin:path|join', { paths: ['/a', 'b'] }), '/a/b', name);
      p.fetchFails = true;
      const viaMessage = p.ipc.invoke('plugin:path|join', { paths: ['a'] });
      await new Promise((r) => setImmediate(r));
      p.ipc.deliver(p.posted.at(-1).callback, 'a');
      assert.equal(await viaMessage, 'a', name);
    } finally {
      lift();
    }
    const seen = caught.map((value) => (typeof value === 'string' ? value : inspect(value, { depth: 4 })));
    assert.deepEqual(seen.filter((text) => text.includes('test-key')), [], name);
  }
});

test('channel messages are handed on in index order and stop at the end', () => {
  const { ipc } = page();
  const seen = [];
  const ordered = new ipc.Channel((m) => seen.push(m));
  ipc.deliver(ordered.id, { index: 1, message: 'b' });
  ipc.deliver(ordered.id, { index: 0, message: 'a' });
  ipc.deliver(ordered.id, { index: 3, message: 'late' });
  ipc.deliver(ordered.id, { index: 2, end: true });
  ipc.deliver(ordered.id, { index: 4, message: 'after' });
  assert.deepEqual(seen, ['a', 'b']);
});
