// Helpers of the end-to-end tests: real processes in private folders on
// free loopback ports, awaited by their output lines.

import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtemp, readdir, lstat } from 'node:fs/promises';
import { createInterface } from 'node:readline';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function freePort() {
  const server = net.createServer();
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  await once(server, 'close');
  return port;
}

export function canConnect(port) {
  return new Promise((resolve) => {
    const socket = net.connect({ port, host: '127.0.0.1' });
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

export async function waitUntil(condition, what, timeoutMs = 20_000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await condition()) return;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Private folders for one test (mkdtemp makes them 0700, as a runtime folder must be).
export async function privateFolders() {
  const root = await mkdtemp(path.join(os.tmpdir(), 'orvanta-e2e-'));
  return { root, runtime: await mkdtemp(path.join(root, 'run-')), config: path.join(root, 'config') };
}

export function environment(folders, port, extra = {}) {
  const env = { ...process.env, XDG_RUNTIME_DIR: folders.runtime, XDG_CONFIG_HOME: folders.config,
    ORVANTA_MCP_PORT: String(port), ...extra };
  for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM', 'XPC_SERVICE_NAME']) {
    if (!(name in extra)) delete env[name];
  }
  return env;
}

// A process whose output lines can be awaited.
export function launch(program, args, env) {
  const child = spawn(program, args, { env, stdio: ['pipe', 'pipe', 'pipe'] });
  const lines = [];
  const waiters = [];
  const onLine = (line) => {
    lines.push(line);
    for (const waiter of [...waiters]) {
      if (waiter.pattern.test(line)) { waiters.splice(waiters.indexOf(waiter), 1); waiter.resolve(line); }
    }
  };
  createInterface({ input: child.stdout }).on('line', onLine);
  createInterface({ input: child.stderr }).on('line', onLine);
  const exit = once(child, 'exit');
  return {
    child, lines, exit,
    waitForLine(pattern, timeoutMs = 20_000) {
      const found = lines.find((line) => pattern.test(line));
      if (found) return Promise.resolve(found);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no line matching ${pattern} in:\n${lines.join('\n')}`)), timeoutMs);
        waiters.push({ pattern, resolve: (line) => { clearTimeout(timer); resolve(line); } });
      });
    },
    send(line) { child.stdin.write(`${line}\n`); },
  };
}

export async function sockets(folder) {
  const found = [];
  for (const entry of await readdir(folder, { recursive: true })) {
    if ((await lstat(path.join(folder, entry))).isSocket()) found.push(entry);
  }
  return found;
}

export async function connect(port) {
  const client = new Client({ name: 'orvanta-e2e', version: '1.0.0' });
  const transport = new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${port}/mcp`));
  await client.connect(transport);
  return client;
}

