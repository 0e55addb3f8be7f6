// The README's "Connect an assistant" entries, taken from the README itself:
// the stdio entry runs as written (npx, mcp-remote, the URL with this test's
// port) in front of the application and the companion fixture on the sample
// data, and an official MCP client speaks to it over standard input and
// output, as a stdio-only assistant would.

import { execFile } from 'node:child_process';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile, rm } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

import { canConnect, environment, freePort, launch, privateFolders, waitUntil } from './e2e-support.mjs';

const appPath = process.env.ORVANTA_MCP_SERVER;
const companionPath = process.env.ORVANTA_COMPANION_FIXTURE;
const fixturesDir = process.env.ORVANTA_FIXTURES_DIR;
const samplePath = fixturesDir && path.join(fixturesDir, 'sample.json');
const here = path.dirname(fileURLToPath(import.meta.url));
const readmePath = path.join(here, '..', '..', 'README.md');

// The README's section of that title, up to the next section.
function section(markdown, title) {
  const start = markdown.indexOf(`\n## ${title}\n`);
  assert.notEqual(start, -1, `the README has no "## ${title}" section`);
  const end = markdown.indexOf('\n## ', start + 1);
  return markdown.slice(start, end === -1 ? undefined : end);
}

// Indented code blocks, as the README writes them.
function codeBlocks(text) {
  const blocks = [];
  let block = null;
  for (const line of text.split('\n')) {
    if (line.startsWith('    ')) {
      (block ??= []).push(line.slice(4));
    } else if (block) {
      blocks.push(block.join('\n'));
      block = null;
    }
  }
  if (block) blocks.push(block.join('\n'));
  return blocks;
}

// The "mcpServers" entries of the section's JSON blocks.
function serverEntries(text) {
  return codeBlocks(text).flatMap((block) => Object.values(JSON.parse(block).mcpServers));
}

// The endpoint the program says it serves by default, from its --help.
async function defaultEndpoint() {
  const { stdout } = await promisify(execFile)(appPath, ['--help']);
  const url = stdout.match(/^\s+(http:\/\/\S+)$/m);
  assert.ok(url, stdout);
  return url[1];
}

// npx offline, so that it runs the mcp-remote of the lock file from
// node_modules or fails, and never fetches it; a private home, so that what
// the bridge and npm write there can be looked at and thrown away.
function bridgeEnvironment(home) {
  const inherited = Object.entries(process.env)
    .filter(([name]) => !/^npm_config_/i.test(name) && name !== 'MCP_REMOTE_CONFIG_DIR');
  return { ...Object.fromEntries(inherited), HOME: home, npm_config_offline: 'true', npm_config_update_notifier: 'false' };
}

async function filesUnder(folder) {
  const entries = await readdir(folder, { recursive: true, withFileTypes: true }).catch(() => []);
  return entries.filter((entry) => !entry.isDirectory()).map((entry) => path.join(entry.parentPath ?? entry.path, entry.name));
}

const skip = !appPath || !companionPath || !samplePath;

test('the README names the tried mcp-remote and the default endpoint in both entries', { skip }, async () => {
  const connect = section(await readFile(readmePath, 'utf8'), 'Connect an assistant');
  const entries = serverEntries(connect);
  const httpEntry = entries.find((entry) => 'url' in entry);
  const stdioEntry = entries.find((entry) => 'command' in entry);
  assert.ok(httpEntry && stdioEntry, connect);
  assert.equal(entries.length, 2, connect);

  const endpoint = await defaultEndpoint();
  assert.deepEqual(httpEntry, { type: 'http', url: endpoint });
  assert.deepEqual(stdioEntry.args.filter((arg) => URL.canParse(arg)), [endpoint]);

  const { version } = JSON.parse(await readFile(path.join(here, 'node_modules', 'mcp-remote', 'package.json'), 'utf8'));
  assert.ok(connect.includes(`mcp-remote ${version}`), `the README does not name mcp-remote ${version}, the one the tests run`);
});

test("the README's stdio entry, run as written, reaches every tool through mcp-remote", { skip, timeout: 90_000 }, async () => {
  const rules = JSON.parse(await readFile(samplePath, 'utf8')).rules;
  const { command, args } = serverEntries(section(await readFile(readmePath, 'utf8'), 'Connect an assistant'))
    .find((entry) => 'command' in entry);
  const folders = await privateFolders();
  const home = path.join(folders.root, 'home');
  const port = await freePort();
  const onThisPort = (arg) => {
    if (!URL.canParse(arg)) return arg;
    const url = new URL(arg);
    url.port = String(port);
    return url.href;
  };
  const env = environment(folders, port);
  const app = launch(appPath, [], env);
  const companion = launch(companionPath, ['--data', samplePath], env);
  const transport = new StdioClientTransport({
    command, args: args.map(onThisPort), env: bridgeEnvironment(home), cwd: here, stderr: 'pipe',
  });
  const bridgeLines = [];
  transport.stderr.on('data', (chunk) => bridgeLines.push(String(chunk)));
  const client = new Client({ name: 'orvanta-assistant-entries', version: '1.0.0' });
  try {
    await waitUntil(() => canConnect(port), 'the endpoint');
    await companion.waitForLine(/^registered$/);

    await client.connect(transport).catch((error) => {
      throw new Error(`${error.message}\nbridge:\n${bridgeLines.join('')}`);
    });
    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((tool) => tool.name),
      ['connection_status', 'list_apps', 'list_workflows', 'list_runs', 'run_details']);
    for (const tool of tools) {
      assert.equal(tool.annotations?.readOnlyHint, true, tool.name);
    }

    const apps = rules.find((rule) => 'apps' in rule.request).response.apps._0;
    const result = await client.callTool({ name: 'list_apps', arguments: {} });
    assert.notEqual(result.isError, true, JSON.stringify(result));
    assert.deepEqual(JSON.parse(result.content[0].text).apps.map((item) => item.id), apps.map((item) => item.id));
    await client.close();

    // It keeps sign-in tokens there; the application asks for none.
    assert.deepEqual(await filesUnder(path.join(home, '.mcp-auth')), [], 'mcp-remote stored something');
  } finally {
    await client.close();
    companion.child.kill('SIGKILL');
    app.child.kill('SIGKILL');
    await Promise.all([companion.exit, app.exit]);
    await rm(folders.root, { recursive: true, force: true });
  }
});
