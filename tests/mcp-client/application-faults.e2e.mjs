// The application under faults, with real processes: a damaged settings
// file at start, kill -9 and a restart, a companion killed mid-request.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';

import { canConnect, connect, environment, freePort, launch, privateFolders, sockets, waitUntil } from './e2e-support.mjs';

const appPath = process.env.ORVANTA_MCP_SERVER;
const companionPath = process.env.ORVANTA_COMPANION_FIXTURE;
const fixturesDir = process.env.ORVANTA_FIXTURES_DIR;
const samplePath = fixturesDir && path.join(fixturesDir, 'sample.json');
const skip = !appPath || !companionPath || !samplePath;

// The server's own settings folder, named after its identifier.
const settingsFolder = (folders) => path.join(folders.config, 'app.orvanta.Orvanta.MCPServer');
const settingsFile = (folders) => path.join(settingsFolder(folders), 'defaults.json');

function kill(process) {
  process?.child.kill('SIGKILL');
}

async function stopCleanly(app) {
  app.child.kill('SIGTERM');
  const [code, signal] = await app.exit;
  assert.deepEqual([code, signal], [0, null], app.lines.join('\n'));
}

test('a damaged settings file: the application starts, leaves it alone and keeps it aside on its first write', { skip, timeout: 60_000 }, async () => {
  const folders = await privateFolders();
  const damaged = '{"MCPHTTPServerPort": 91';
  const port = await freePort();
  const env = environment(folders, port);
  let app;
  let companion;
  try {
    await mkdir(settingsFolder(folders), { recursive: true });
    // A folder where the file should be cannot be read at all.
    await mkdir(settingsFile(folders));
    app = launch(appPath, [], env);
    await waitUntil(() => canConnect(port), 'the endpoint with an unreadable settings file');
    await stopCleanly(app);
    await rm(settingsFile(folders), { recursive: true });

    // A truncated file: the first write at start (the launch agent's record)
    // keeps it aside whole instead of overwriting it.
    await writeFile(settingsFile(folders), damaged);
    app = launch(appPath, [], env);
    await waitUntil(() => canConnect(port), 'the endpoint with a truncated settings file');
    const keptAside = (await readdir(settingsFolder(folders))).filter((name) => name.startsWith('defaults.json.corrupt-'));
    assert.equal(keptAside.length, 1, JSON.stringify(keptAside));
    assert.equal(await readFile(path.join(settingsFolder(folders), keptAside[0]), 'utf8'), damaged);

    companion = launch(companionPath, ['--data', samplePath], env);
    await companion.waitForLine(/^registered$/);
    const moved = await freePort();
    companion.send(`port ${moved}`);
    await companion.waitForLine(new RegExp(`^port ${moved} didFallBack false$`));
    assert.equal(JSON.parse(await readFile(settingsFile(folders), 'utf8')).MCPHTTPServerPort, moved);
    await stopCleanly(app);  // with the companion still connected
  } finally {
    kill(companion);
    kill(app);
    await rm(folders.root, { recursive: true, force: true });
  }
});

test('kill -9 and a restart: the port, the socket and the stored port come back', { skip, timeout: 60_000 }, async () => {
  const folders = await privateFolders();
  const env = environment(folders, await freePort());
  let app = launch(appPath, [], env);
  const companion = launch(companionPath, ['--data', samplePath], env);
  let client;
  try {
    await companion.waitForLine(/^registered$/);
    const moved = await freePort();
    companion.send(`port ${moved}`);
    await companion.waitForLine(new RegExp(`^port ${moved} didFallBack false$`));
    client = await connect(moved);  // a live connection: the dead copy's port is left in TIME_WAIT
    await client.listTools();

    app.child.kill('SIGKILL');
    await app.exit;
    await companion.waitForLine(/^connection lost$/);
    assert.notDeepEqual(await sockets(folders.runtime), [], 'the dead copy left its socket file');

    // The stored port, not the variable: the restart must find it intact.
    assert.equal(JSON.parse(await readFile(settingsFile(folders), 'utf8')).MCPHTTPServerPort, moved);
    const restartEnv = { ...env };
    delete restartEnv.ORVANTA_MCP_PORT;
    companion.lines.length = 0;
    app = launch(appPath, [], restartEnv);
    await waitUntil(() => canConnect(moved), 'the restarted copy on the stored port');
    await companion.waitForLine(/^registered$/);
    const again = await connect(moved);
    const result = await again.callTool({ name: 'list_apps', arguments: {} });
    assert.notEqual(result.isError, true, JSON.stringify(result));
    await again.close();
    assert.equal(JSON.parse(await readFile(settingsFile(folders), 'utf8')).MCPHTTPServerPort, moved);
    await stopCleanly(app);
    assert.deepEqual(await sockets(folders.runtime), [], 'no socket file is left');
  } finally {
    await client?.close().catch(() => {});
    kill(companion);
    kill(app);
    await rm(folders.root, { recursive: true, force: true });
  }
});

test('a companion killed mid-request: the tool answers at once and the next companion is used', { skip, timeout: 60_000 }, async () => {
  const folders = await privateFolders();
  const port = await freePort();
  const env = environment(folders, port);
  const rulesPath = path.join(folders.root, 'rules.json');
  const { rules } = JSON.parse(await readFile(samplePath, 'utf8'));
  const hanging = { appID: 'A1', workflowID: 'W1', runID: 'never-answered' };
  rules.unshift({ request: { runDetails: hanging }, response: { ok: {} }, hang: true });
  await writeFile(rulesPath, JSON.stringify({ rules }));
  const app = launch(appPath, [], env);
  let companion = launch(companionPath, ['--data', rulesPath], env);
  try {
    await companion.waitForLine(/^registered$/);
    const client = await connect(port);
    const call = client.callTool({ name: 'run_details', arguments: hanging });
    await companion.waitForLine(/^request \{"runDetails":.*never-answered/);
    const killedAt = Date.now();
    companion.child.kill('SIGKILL');
    const result = await call;
    const waited = Date.now() - killedAt;
    assert.equal(result.isError, true, JSON.stringify(result));
    assert.deepEqual(result.content, [{ type: 'text', text: 'XPC Mach connection error: Connection invalid' }]);
    assert.ok(waited < 10_000, `answered ${waited} ms after the kill`);

    companion = launch(companionPath, ['--data', rulesPath], env);
    await companion.waitForLine(/^registered$/);
    const apps = await client.callTool({ name: 'list_apps', arguments: {} });
    assert.notEqual(apps.isError, true, JSON.stringify(apps));
    await client.close();
    await stopCleanly(app);
  } finally {
    kill(companion);
    kill(app);
    await rm(folders.root, { recursive: true, force: true });
  }
});
