// Drives the endpoint test server with the official MCP TypeScript client:
// the session, the five tools over the sample data (the client checks every
// structured result against the tool's output schema), a tool error, the
// end of the session and a clean shutdown.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { readFile } from 'node:fs/promises';
import { createInterface } from 'node:readline';
import path from 'node:path';

import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';

const serverPath = process.env.ORVANTA_ENDPOINT_FIXTURE;
const fixturesDir = process.env.ORVANTA_FIXTURES_DIR;
const samplePath = fixturesDir && path.join(fixturesDir, 'sample.json');

// The reply that sample.json gives to a companion request, found by its case name
// and, when given, its exact arguments.
function sampleReply(rules, caseName, matches = () => true) {
  const rule = rules.find((candidate) => caseName in candidate.request && matches(candidate.request[caseName]));
  assert.ok(rule, `sample.json answers no ${caseName} request`);
  return rule.response;
}

// Starts the server on a free port; resolves with the process and the URL it prints first.
async function startServer() {
  const server = spawn(serverPath, ['--port', '0', '--data', samplePath], { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = createInterface({ input: server.stdout });
  const exited = once(server, 'exit').then(([code, signal]) => {
    throw new Error(`the server ended before printing its URL (code ${code}, signal ${signal})`);
  });
  const [firstLine] = await Promise.race([once(lines, 'line'), exited]);
  lines.close();
  server.stdout.resume();
  return { server, url: new URL(firstLine) };
}

function structured(result) {
  assert.notEqual(result.isError, true, JSON.stringify(result));
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, 'text');
  // The text is the same report as the structured content.
  assert.deepEqual(JSON.parse(result.content[0].text), result.structuredContent);
  return result.structuredContent;
}

test('an MCP client lists and calls every tool, then ends its session', { skip: !serverPath || !fixturesDir, timeout: 120_000 }, async () => {
  const rules = JSON.parse(await readFile(samplePath, 'utf8')).rules;
  const { server, url } = await startServer();
  const serverExit = once(server, 'exit');
  try {
    assert.equal(url.origin, `http://127.0.0.1:${url.port}`);
    assert.equal(url.pathname, '/mcp');

    const client = new Client({ name: 'orvanta-blackbox', version: '1.0.0' });
    const transport = new StreamableHTTPClientTransport(url);
    await client.connect(transport);

    assert.match(transport.sessionId, /^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$/);
    assert.equal(client.getServerVersion().name, 'Orvanta');
    assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });

    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((tool) => tool.name),
      ['connection_status', 'list_apps', 'list_workflows', 'list_runs', 'run_details']);
    for (const tool of tools) {
      assert.equal(tool.annotations.readOnlyHint, true, tool.name);
      assert.ok(tool.outputSchema, tool.name);
    }

    // connection_status, without and with verification.
    for (const verify of [false, true]) {
      const expected = sampleReply(rules, 'connectionStatus', (request) => request.verify === verify).connectionStatus._0;
      const status = structured(await client.callTool({ name: 'connection_status', arguments: { verify } }));
      assert.equal(status.session, expected.session);
      assert.equal(status.verification, expected.verification);
      assert.deepEqual(status.credentials, expected.credentials);
    }

    // list_apps: every app in the companion's order.
    const apps = sampleReply(rules, 'apps').apps._0;
    const appList = structured(await client.callTool({ name: 'list_apps', arguments: {} }));
    assert.deepEqual(appList.apps.map((app) => [app.id, app.name]), apps.map((app) => [app.id, app.name]));
    assert.equal(appList.totalCount, apps.length);

    // list_workflows of the first app.
    const appID = apps[0].id;
    const workflows = sampleReply(rules, 'workflows', (request) => request.appID === appID).workflows._0.workflows;
    const workflowList = structured(await client.callTool({ name: 'list_workflows', arguments: { appID } }));
    assert.deepEqual(workflowList.workflows.map((workflow) => workflow.id), workflows.map((workflow) => workflow.id));

    // list_runs of one workflow over the range the sample answers.
    const runsRule = rules.find((rule) => rule.request.runs?.appID && rule.request.runs?.workflowID);
    assert.ok(runsRule, 'sample.json answers no runs request for one workflow');
    const runsRequest = runsRule.request.runs;
    const runList = structured(await client.callTool({
      name: 'list_runs',
      arguments: { appID: runsRequest.appID, workflowID: runsRequest.workflowID, dateRange: runsRequest.dateRange },
    }));
    const runs = runsRule.response.runs._0.runs;
    assert.ok(runList.runs.length > 0);
    assert.deepEqual(new Set(runList.runs.map((run) => run.id)), new Set(runs.map((run) => run.id)));

    // run_details of a run the sample has in full.
    const detailsRule = rules.find((rule) => rule.request.runDetails && rule.response.runDetails);
    assert.ok(detailsRule, 'sample.json holds no run in full');
    const details = structured(await client.callTool({ name: 'run_details', arguments: detailsRule.request.runDetails }));
    assert.equal(details.run.runID, detailsRule.request.runDetails.runID);
    assert.equal(details.actions.length, detailsRule.response.runDetails._0.actions.length);

    // A tool failure is a result, not a protocol error.
    const missing = await client.callTool({ name: 'run_details', arguments: {} });
    assert.equal(missing.isError, true);
    assert.deepEqual(missing.content, [{ type: 'text', text: 'appID is required.' }]);
    assert.equal(missing.structuredContent, undefined);

    await transport.terminateSession();
    assert.equal(transport.sessionId, undefined);
    await client.close();
  } finally {
    server.kill('SIGTERM');
  }
  const [code, signal] = await serverExit;
  assert.equal(signal, null);
  assert.equal(code, 0);
});
