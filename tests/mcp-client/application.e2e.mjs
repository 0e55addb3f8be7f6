// The whole road with real processes: orvanta-mcp-server (no display), the
// companion fixture on the sample data and the official MCP client. Each
// test gets private runtime and configuration folders and free ports.

import { once } from 'node:events';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { canConnect, connect, environment, freePort, launch, privateFolders, sleep, sockets, waitUntil } from './e2e-support.mjs';

const appPath = process.env.ORVANTA_MCP_SERVER;
const companionPath = process.env.ORVANTA_COMPANION_FIXTURE;
const fixturesDir = process.env.ORVANTA_FIXTURES_DIR;
const samplePath = fixturesDir && path.join(fixturesDir, 'sample.json');
const serviceName = 'app.orvanta.Orvanta.MCPService';
// The words by which scripts/run tells that the application ended because
// another copy runs; scripts/run reads them from the same file.
const secondCopyEndsFile = fileURLToPath(new URL('../../app/second-copy-ends.txt', import.meta.url));

function structured(result) {
  assert.notEqual(result.isError, true, JSON.stringify(result));
  assert.deepEqual(JSON.parse(result.content[0].text), result.structuredContent);
  return result.structuredContent;
}

function unreachable(result) {
  assert.equal(result.isError, true, JSON.stringify(result));
  assert.deepEqual(result.content, [{ type: 'text', text: "Orvanta isn't reachable: Orvanta isn't running" }]);
}

// Ends the application with SIGTERM and checks that it stopped cleanly.
async function terminate(app, port, runtime) {
  app.child.kill('SIGTERM');
  const [code, signal] = await app.exit;
  assert.equal(signal, null, app.lines.join('\n'));
  assert.equal(code, 0, app.lines.join('\n'));
  assert.equal(await canConnect(port), false, 'the endpoint port is free again');
  assert.deepEqual(await sockets(runtime), [], 'no socket file is left');
}

const skipAll = !appPath || !samplePath;

test('the tools answer through the companion, fail without it, and follow a port move', { skip: skipAll || !companionPath, timeout: 120_000 }, async () => {
  const rules = JSON.parse(await readFile(samplePath, 'utf8')).rules;
  const folders = await privateFolders();
  const port = await freePort();
  const env = environment(folders, port);
  const app = launch(appPath, [], env);
  let companion = launch(companionPath, ['--data', samplePath], env);
  try {
    await waitUntil(() => canConnect(port), 'the endpoint');
    await companion.waitForLine(/^registered$/);
    companion.send('endpoint');
    await companion.waitForLine(new RegExp(`^endpoint ${port} didFallBack false$`));

    const client = await connect(port);
    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((tool) => tool.name),
      ['connection_status', 'list_apps', 'list_workflows', 'list_runs', 'run_details']);

    const apps = rules.find((rule) => 'apps' in rule.request).response.apps._0;
    const appList = structured(await client.callTool({ name: 'list_apps', arguments: {} }));
    assert.deepEqual(appList.apps.map((item) => item.id), apps.map((item) => item.id));

    const status = rules.find((rule) => rule.request.connectionStatus?.verify === false).response.connectionStatus._0;
    assert.equal(structured(await client.callTool({ name: 'connection_status', arguments: {} })).session, status.session);

    const appID = apps[0].id;
    const workflows = rules.find((rule) => rule.request.workflows?.appID === appID).response.workflows._0.workflows;
    const workflowList = structured(await client.callTool({ name: 'list_workflows', arguments: { appID } }));
    assert.deepEqual(workflowList.workflows.map((item) => item.id), workflows.map((item) => item.id));

    const runsRule = rules.find((rule) => rule.request.runs?.appID && rule.request.runs?.workflowID);
    const { appID: runsApp, workflowID, dateRange } = runsRule.request.runs;
    const runList = structured(await client.callTool({ name: 'list_runs', arguments: { appID: runsApp, workflowID, dateRange } }));
    assert.deepEqual(new Set(runList.runs.map((run) => run.id)), new Set(runsRule.response.runs._0.runs.map((run) => run.id)));

    const detailsRule = rules.find((rule) => rule.request.runDetails && rule.response.runDetails);
    const details = structured(await client.callTool({ name: 'run_details', arguments: detailsRule.request.runDetails }));
    assert.equal(details.run.runID, detailsRule.request.runDetails.runID);

    // Without the companion every tool says so.
    companion.child.kill('SIGTERM');
    await companion.exit;
    await waitUntil(async () => {
      const result = await client.callTool({ name: 'list_apps', arguments: {} });
      return result.isError === true;
    }, 'the companion to be gone');
    unreachable(await client.callTool({ name: 'connection_status', arguments: {} }));
    await client.close();

    // The companion moves the endpoint; the old port is free, the new one answers.
    companion = launch(companionPath, ['--data', samplePath], env);
    await companion.waitForLine(/^registered$/);
    const moved = await freePort();
    companion.send(`port ${moved}`);
    await companion.waitForLine(new RegExp(`^port ${moved} didFallBack false$`));
    await waitUntil(async () => !(await canConnect(port)), 'the old port to be free');
    const movedClient = await connect(moved);
    structured(await movedClient.callTool({ name: 'list_apps', arguments: {} }));
    await movedClient.close();

    companion.child.kill('SIGTERM');
    await companion.exit;
    await terminate(app, moved, folders.runtime);
  } finally {
    companion.child.kill('SIGKILL');
    app.child.kill('SIGKILL');
    await rm(folders.root, { recursive: true, force: true });
  }
});

test('alone, the application serves and says the companion is not running', { skip: skipAll, timeout: 60_000 }, async () => {
  const folders = await privateFolders();
  const port = await freePort();
  const app = launch(appPath, [], environment(folders, port));
  try {
    await waitUntil(() => canConnect(port), 'the endpoint');
    await app.waitForLine(/No usable window system \(neither DISPLAY nor WAYLAND_DISPLAY is set\): serving without a tray icon\./);
    const client = await connect(port);
    unreachable(await client.callTool({ name: 'list_apps', arguments: {} }));
    await client.close();
    await terminate(app, port, folders.runtime);
  } finally {
    app.child.kill('SIGKILL');
    await rm(folders.root, { recursive: true, force: true });
  }
});

test('a copy started by hand quits at once; a launch-agent copy takes over', { skip: skipAll, timeout: 60_000 }, async () => {
  const folders = await privateFolders();
  const port = await freePort();
  const first = launch(appPath, [], environment(folders, port));
  let agent;
  try {
    await waitUntil(() => canConnect(port), 'the first copy');
    // Logged as the first copy records where it listens, never before.
    await first.waitForLine(/Listening on http:\/\/127\.0\.0\.1:\d+\/mcp/);

    // A settings folder of its own, holding an earlier version's settings:
    // a copy that ends because another runs carries nothing over.
    const byHandConfig = path.join(folders.root, 'by-hand-config');
    await mkdir(path.join(byHandConfig, 'app.orvanta.Orvanta'), { recursive: true });
    await writeFile(path.join(byHandConfig, 'app.orvanta.Orvanta', 'defaults.json'), '{"MCPHTTPServerPort": 9000}');
    const byHand = launch(appPath, [], environment(folders, await freePort(), { XDG_CONFIG_HOME: byHandConfig }));
    // Closed: ended, and every line of its output read.
    const [code, signal] = await Promise.race([once(byHand.child, 'close'), sleep(5_000).then(() => {
      throw new Error(`the copy started by hand did not end within 5 s:\n${byHand.lines.join('\n')}`);
    })]);
    assert.deepEqual([code, signal], [0, null], byHand.lines.join('\n'));
    const pid = first.child.pid;
    // Its one log line says why, names the first copy and how to stop it.
    const why = new RegExp(`^\\S+ info \\S+ \\[OrvantaMCPServerApp\\] Another copy of OrvantaMCPServer is running \\(pid ${pid}, endpoint http://127\\.0\\.0\\.1:${port}/mcp\\), so this one ends\\. To stop it, choose Quit OrvantaMCPServer in its menu, if it shows one, or run: kill ${pid}$`);
    const logLines = byHand.lines.filter((line) => /^\S+ (debug|info|error) /.test(line));
    assert.equal(logLines.length, 1, byHand.lines.join('\n'));
    assert.match(logLines[0], why);
    // As scripts/run looks for it in the whole log.
    const [endsFragment] = (await readFile(secondCopyEndsFile, 'utf8')).split('\n');
    assert.notEqual(endsFragment, '');
    const endedAtOnce = (lines) => lines.some((line) => line.includes(endsFragment));
    assert.equal(endedAtOnce(byHand.lines), true, `scripts/run would not see why: ${byHand.lines.join('\n')}`);
    assert.deepEqual(await readdir(byHandConfig), ['app.orvanta.Orvanta'], 'the copy started by hand wrote settings');
    assert.equal(await canConnect(port), true, 'the first copy is untouched');

    // Its own port: the takeover does not wait for the first copy, whose
    // port may still be bound for a moment.
    const agentPort = await freePort();
    agent = launch(appPath, [], environment(folders, agentPort, { XPC_SERVICE_NAME: serviceName }));
    await agent.waitForLine(new RegExp(`Another copy of OrvantaMCPServer is running \\(pid ${pid}, endpoint http://127\\.0\\.0\\.1:${port}/mcp\\) and this copy was started at login \\(XPC_SERVICE_NAME is set\\): asking it to quit; this copy takes over\\.$`));
    const [firstCode, firstSignal] = await first.exit;
    assert.deepEqual([firstCode, firstSignal], [0, null], first.lines.join('\n'));
    await waitUntil(() => canConnect(agentPort), 'the launch-agent copy');
    await terminate(agent, agentPort, folders.runtime);
    assert.equal(endedAtOnce(agent.lines), false, `scripts/run would say the takeover ended:\n${agent.lines.join('\n')}`);
    assert.equal(endedAtOnce(first.lines), false, first.lines.join('\n'));
  } finally {
    first.child.kill('SIGKILL');
    agent?.child.kill('SIGKILL');
    await rm(folders.root, { recursive: true, force: true });
  }
});
