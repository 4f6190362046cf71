#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "bridge/page_scripts.hpp"

namespace korvel {
namespace {

// Runs the page side of the bridge in Node against a recording fetch and
// message channel. Each check throws on a fault; the last line says "done".
constexpr std::string_view kHarness = R"JS(
const assert = require('node:assert/strict');
globalThis.window = globalThis;
const sent = [];
const posted = [];
let answer = null;
let fetchFails = false;
globalThis.fetch = async (url, init) => {
  sent.push({ url, init });
  if (fetchFails) throw new TypeError('blocked');
  return answer();
};
globalThis.webkit = { messageHandlers: { korvelIpc: { postMessage: (m) => posted.push(JSON.parse(m)) } } };
const reply = (status, type, body) => () => new Response(body, { status: 200, headers: Object.assign(
  { 'Content-Type': type }, status ? { 'Korvel-Response-Status': status } : {}) });

require(process.argv[2]);
const ipc = window.__KORVEL_IPC__;

(async () => {
  assert.equal(ipc.os, 'linux');
  assert.ok(Object.isFrozen(ipc));
  assert.equal(JSON.stringify(Object.keys(ipc)).includes('key'), false);
  assert.equal(String(ipc.invoke).includes('test-key'), false);

  // JSON argument, headers, answer.
  answer = reply('ok', 'application/json', '"/a/b"');
  assert.equal(await ipc.invoke('plugin:path|join', { paths: ['/a', 'b'] }), '/a/b');
  let request = sent.at(-1);
  assert.equal(request.url, 'ipc://localhost/plugin%3Apath%7Cjoin');
  assert.equal(request.init.method, 'POST');
  assert.equal(request.init.headers['Content-Type'], 'application/json');
  assert.equal(request.init.headers['Korvel-Invoke-Key'], 'test-key');
  assert.match(request.init.headers['Korvel-Callback'], /^[0-9]+$/);
  assert.match(request.init.headers['Korvel-Error'], /^[0-9]+$/);
  assert.notEqual(request.init.headers['Korvel-Callback'], request.init.headers['Korvel-Error']);
  assert.equal(request.init.body, '{"paths":["/a","b"]}');

  // No argument is an empty object.
  await ipc.invoke('plugin:updater|check');
  assert.equal(sent.at(-1).init.body, '{}');

  // Maps, byte arrays and channels inside JSON.
  const channel = new ipc.Channel();
  await ipc.invoke('x', { m: new Map([['a', 1]]), u: new Uint8Array([1, 2]), b: new Uint8Array([3]).buffer, onEvent: channel });
  assert.deepEqual(JSON.parse(sent.at(-1).init.body), { m: { a: 1 }, u: [1, 2], b: [3], onEvent: '__CHANNEL__:' + channel.id });

  // Raw bytes, with the caller's headers; the caller cannot replace the key.
  for (const [arg, bytes] of [[new Uint8Array([37, 80]), [37, 80]], [[1, 2, 300], [1, 2, 44]],
                               [new Uint8Array([9, 8, 7]).subarray(1), [8, 7]], [new Uint16Array([258]).buffer, [2, 1]]]) {
    answer = reply('ok', 'application/json', 'null');
    assert.equal(await ipc.invoke('plugin:fs|write_file', arg, { headers: { path: 'documents%2Fa.pdf', options: '{"baseDir":16}', 'korvel-invoke-key': 'forged', 'content-type': 'text/plain' } }), null);
    request = sent.at(-1);
    assert.equal(request.init.headers['Content-Type'], 'application/octet-stream');
    assert.deepEqual(Array.from(request.init.body), bytes);
    assert.equal(request.init.headers.path, 'documents%2Fa.pdf');
    assert.equal(request.init.headers.options, '{"baseDir":16}');
    assert.equal(request.init.headers['korvel-invoke-key'], undefined);
    assert.equal(request.init.headers['content-type'], undefined);
  }

  // Refusals reject with the body; a header fault's plain text too.
  answer = reply('error', 'application/json', '"Command plugin:fs|read_file not allowed by ACL"');
  await assert.rejects(ipc.invoke('plugin:fs|read_file', {}), (e) => e === 'Command plugin:fs|read_file not allowed by ACL');
  answer = reply(null, 'text/plain', 'missing Origin header');
  await assert.rejects(ipc.invoke('x', {}), (e) => e === 'missing Origin header');
  answer = reply('ok', 'text/plain', 'plain');
  assert.equal(await ipc.invoke('x', {}), 'plain');
  answer = reply('ok', 'application/octet-stream', new Uint8Array([5, 6]));
  const buffer = await ipc.invoke('x', {});
  assert.ok(buffer instanceof ArrayBuffer);
  assert.deepEqual(Array.from(new Uint8Array(buffer)), [5, 6]);

  // A blocked address: this call and every later one go through the message channel.
  fetchFails = true;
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

  // Channel messages are handed on in index order, and stop at the end.
  const seen = [];
  const ordered = new ipc.Channel((m) => seen.push(m));
  ipc.deliver(ordered.id, { index: 1, message: 'b' });
  ipc.deliver(ordered.id, { index: 0, message: 'a' });
  ipc.deliver(ordered.id, { index: 3, message: 'late' });
  ipc.deliver(ordered.id, { index: 2, end: true });
  ipc.deliver(ordered.id, { index: 4, message: 'after' });
  assert.deepEqual(seen, ['a', 'b']);

  console.log('done');
})().catch((e) => { console.error(e); process.exit(1); });
)JS";

TEST(BridgeScript, EncodesCallsAndSettlesThemInThePage) {
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
  const auto folder = std::filesystem::temp_directory_path() / ("korvel-bridge-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "bridge.js") << bridge_script("test-key", kShellOsName, kChannelFetchCommand);
  std::ofstream(folder / "harness.js") << kHarness;
  const std::string command =
      "node " + (folder / "harness.js").string() + " " + (folder / "bridge.js").string() + " 2>&1";
  FILE* run = popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, run)) output.append(buffer, n);
  const int status = pclose(run);
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_EQ(output, "done\n");
}

}  // namespace
}  // namespace korvel
