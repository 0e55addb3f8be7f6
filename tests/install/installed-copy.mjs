// An installed tree copied elsewhere still runs: the copied program, headless
// in private folders, answers an MCP initialize on its port and writes an
// autostart entry that starts the copy itself.
//   node installed-copy.mjs PROGRAM

import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, realpath } from 'node:fs/promises';
import path from 'node:path';

import { canConnect, connect, environment, freePort, launch, privateFolders, waitUntil } from '../mcp-client/e2e-support.mjs';

const program = process.argv[2];
const entryName = 'app.orvanta.Orvanta.MCPService.desktop';

function entryValue(text, key) {
  const line = text.split('\n').find((candidate) => candidate.startsWith(`${key}=`));
  assert.ok(line, `no ${key} line in\n${text}`);
  return line.slice(key.length + 1);
}

test('the copied program serves and registers itself at login', { timeout: 60_000 }, async () => {
  assert.ok(program, 'usage: node installed-copy.mjs PROGRAM');
  const real = await realpath(program);
  assert.match(real, /^[A-Za-z0-9/._-]+$/, 'a path the entry writes without escapes');
  const folders = await privateFolders();
  const port = await freePort();
  const home = path.join(folders.root, 'home');
  const app = launch(program, [], environment(folders, port, {
    HOME: home,
    XDG_DATA_HOME: path.join(home, '.local/share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_STATE_HOME: path.join(home, '.local/state'),
  }));
  try {
    await waitUntil(() => canConnect(port), 'the endpoint');
    const client = await connect(port);
    assert.ok(client.getServerVersion(), 'the initialize was answered');
    await client.close();

    const entryFile = path.join(folders.config, 'autostart', entryName);
    const entry = await readFile(entryFile, 'utf8');
    execFileSync('desktop-file-validate', [entryFile], { stdio: 'inherit' });
    assert.ok(entryValue(entry, 'Exec').endsWith(` "${real}"`), entry);
    assert.equal(entryValue(entry, 'TryExec'), real, entry);
  } catch (error) {
    console.error(app.lines.join('\n'));
    throw error;
  } finally {
    app.child.kill('SIGTERM');
  }
  const [code, signal] = await app.exit;
  assert.equal(signal, null, app.lines.join('\n'));
  assert.equal(code, 0, app.lines.join('\n'));
});
