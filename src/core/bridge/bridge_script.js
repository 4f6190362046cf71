(function () {
  'use strict';
  const key = HOST_KEY;
  const os = HOST_OS;
  const channelFetch = HOST_CHANNEL_FETCH;
  const bridge = HOST_BRIDGE;
  const names = HOST_HEADER_NAMES;
  const messageHandler = HOST_MESSAGE_HANDLER;
  const channelPrefix = HOST_CHANNEL_PREFIX;

  // What carries the key, taken now, before any script of the page runs (the
  // host registers the message handler before the page loads): a page script
  // may later wrap or replace these globals, and would be handed the key by a
  // call that went through its version. The objects that hold the key have no
  // prototype, so that nothing the page adds to Object.prototype (a setter
  // under a header's name, a getter the engine asks a request's options for,
  // a toJSON) is given them either.
  const fetch = window.fetch;
  const stringify = JSON.stringify;
  const apply = Reflect.apply;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers[messageHandler];
  const postMessage = handler && handler.postMessage;

  // Callbacks by number. The host takes 32-bit numbers, so they wrap.
  const callbacks = new Map();
  let lastId = 0;
  function register(callback) {
    do {
      lastId = (lastId % 0xffffffff) + 1;
    } while (callbacks.has(lastId));
    callbacks.set(lastId, callback);
    return lastId;
  }
  function deliver(id, value) {
    const callback = callbacks.get(id);
    if (callback) callback(value);
  }

  // A stream of messages from the host, each {index, message}, ended by
  // {index, end: true}; they are handed on in index order.
  class Channel {
    constructor(onmessage) {
      this.onmessage = typeof onmessage === 'function' ? onmessage : function () {};
      this.next = 0;
      this.waiting = new Map();
      this.id = register((delivery) => this.receive(delivery));
    }
    receive(delivery) {
      if (!delivery || typeof delivery.index !== 'number') return;
      this.waiting.set(delivery.index, delivery);
      while (this.waiting.has(this.next)) {
        const item = this.waiting.get(this.next);
        this.waiting.delete(this.next);
        this.next += 1;
        if (item.end) {
          callbacks.delete(this.id);
          return;
        }
        try {
          this.onmessage(item.message);
        } catch (e) {
          console.error(e);
        }
      }
    }
    toIPC() {
      return channelPrefix + this.id;
    }
  }

  function replacer(_name, value) {
    if (value instanceof Map) return Object.fromEntries(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (value instanceof Uint8Array) return Array.from(value);
    if (value !== null && typeof value === 'object' && typeof value.toIPC === 'function') return value.toIPC();
    return value;
  }

  // Raw bytes for buffers, views and plain arrays; JSON for anything else.
  function encode(args) {
    if (args instanceof ArrayBuffer) return { bytes: new Uint8Array(args) };
    if (ArrayBuffer.isView(args)) return { bytes: new Uint8Array(args.buffer, args.byteOffset, args.byteLength) };
    if (Array.isArray(args)) return { bytes: Uint8Array.from(args) };
    return { json: stringify(args, replacer) };
  }

  // The caller's headers, less those the bridge sets itself.
  function headersOf(options, contentType) {
    const reserved = ['content-type', names.key, names.callback, names.error].map((n) => n.toLowerCase());
    const headers = { __proto__: null };
    const given = options && options.headers;
    if (given) {
      const list = typeof given.entries === 'function' && !Array.isArray(given) ? Array.from(given.entries())
        : Array.isArray(given) ? given : Object.entries(given);
      for (const [name, value] of list) {
        if (!reserved.includes(String(name).toLowerCase())) headers[name] = String(value);
      }
    }
    headers['Content-Type'] = contentType;
    return headers;
  }

  // Once a request to the bridge's address has failed, the page's calls go
  // through the web view's message channel for the rest of its life.
  let useMessages = false;

  function sendMessage(command, encoded, headers, callback, error) {
    if (!postMessage) {
      deliver(error, 'the command bridge cannot be reached');
      return;
    }
    apply(postMessage, handler, [stringify({
      __proto__: null,
      cmd: command,
      callback: callback,
      error: error,
      options: { headers: headers, customProtocolIpcBlocked: true },
      payload: encoded.bytes ? Array.from(encoded.bytes) : JSON.parse(encoded.json),
      key: key,
    })]);
  }

  function send(command, encoded, headers, callback, error) {
    if (useMessages) {
      sendMessage(command, encoded, headers, callback, error);
      return;
    }
    const sent = { __proto__: null };
    for (const name in headers) sent[name] = headers[name];
    sent[names.key] = key;
    sent[names.callback] = String(callback);
    sent[names.error] = String(error);
    fetch(bridge + '/' + encodeURIComponent(command), {
      __proto__: null,
      method: 'POST',
      body: encoded.bytes ? encoded.bytes : encoded.json,
      headers: sent,
    }).then(function (response) {
      const ok = response.headers.get(names.status) === 'ok';
      const type = (response.headers.get('Content-Type') || '').toLowerCase();
      const body = type.startsWith('application/json') ? response.json()
        : type.startsWith('text/plain') ? response.text() : response.arrayBuffer();
      return body.then(function (value) {
        deliver(ok ? callback : error, value);
      }, function (reason) {
        deliver(error, String(reason));
      });
    }, function () {
      useMessages = true;
      sendMessage(command, encoded, headers, callback, error);
    });
  }

  function invoke(command, args, options) {
    if (args === undefined) args = {};
    return new Promise(function (resolve, reject) {
      let callback = 0;
      let error = 0;
      const once = function (settle) {
        return function (value) {
          callbacks.delete(callback);
          callbacks.delete(error);
          settle(value);
        };
      };
      callback = register(once(resolve));
      error = register(once(reject));
      let encoded;
      try {
        encoded = encode(args);
      } catch (e) {
        once(reject)(e);
        return;
      }
      send(command, encoded, headersOf(options, encoded.bytes ? 'application/octet-stream' : 'application/json'),
        callback, error);
    });
  }

  Object.defineProperty(window, HOST_GLOBAL, {
    value: Object.freeze({ os: os, channelFetch: channelFetch, invoke: invoke, Channel: Channel, deliver: deliver }),
    writable: false,
    configurable: false,
  });
})();
