// The benchmark's reference: an MCP server on the official TypeScript SDK
// (McpServer over the stateful StreamableHTTPServerTransport, one pair per
// session, as the SDK's own examples build it) serving the five tool names.
// Every call answers the result captured from our endpoint, so both servers
// send the same bytes per answer while this one builds no reports.
//
//     node server.mjs --port N --answers FILE
//
// Listens on 127.0.0.1:N (0 picks a free port), prints the endpoint URL as
// its first line and runs until SIGINT or SIGTERM.

import http from 'node:http';
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';

import { McpServer } from '@modelcontextprotocol/sdk/server/mcp.js';
import { StreamableHTTPServerTransport } from '@modelcontextprotocol/sdk/server/streamableHttp.js';
import { isInitializeRequest } from '@modelcontextprotocol/sdk/types.js';
import * as z from 'zod';

const { values: options } = parseArgs({
  options: { port: { type: 'string' }, answers: { type: 'string' } },
});
if (options.port === undefined || options.answers === undefined) {
  console.error('usage: node server.mjs --port N --answers FILE');
  process.exit(1);
}
const answers = JSON.parse(readFileSync(options.answers, 'utf8'));
const maxBodyBytes = 4 * 1024 * 1024;

// The tools' arguments, as our endpoint declares them.
const limit = z.number().int().positive().optional();
const tools = {
  connection_status: { verify: z.boolean().optional() },
  list_apps: { limit, nameContains: z.string().optional() },
  list_workflows: { appID: z.string().optional(), limit, nameContains: z.string().optional() },
  list_runs: { appID: z.string().optional(), workflowID: z.string().optional(), dateRange: z.string().optional(), limit },
  run_details: { appID: z.string(), workflowID: z.string(), runID: z.string() },
};
for (const name of Object.keys(tools)) {
  if (!(name in answers)) {
    console.error(`${options.answers} holds no answer for ${name}`);
    process.exit(1);
  }
}

function makeServer() {
  const server = new McpServer({ name: 'Reference', version: '1.0.0' });
  for (const [name, inputSchema] of Object.entries(tools)) {
    const answer = answers[name];
    server.registerTool(name, { inputSchema, annotations: { readOnlyHint: true } }, async () => answer);
  }
  return server;
}

const transports = new Map();

function refuse(res, status, code, message) {
  res.writeHead(status, { 'Content-Type': 'application/json' });
  res.end(JSON.stringify({ jsonrpc: '2.0', error: { code, message }, id: null }));
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > maxBodyBytes) {
        reject(new Error('body too large'));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

async function handle(req, res) {
  if (new URL(req.url, 'http://localhost').pathname !== '/mcp') {
    res.writeHead(404).end();
    return;
  }
  let body;
  if (req.method === 'POST') {
    try {
      body = JSON.parse(await readBody(req));
    } catch {
      refuse(res, 400, -32700, 'Parse error');
      return;
    }
  }
  const sessionID = req.headers['mcp-session-id'];
  let transport = sessionID === undefined ? undefined : transports.get(sessionID);
  if (transport === undefined) {
    if (sessionID !== undefined) {
      refuse(res, 404, -32001, 'Session not found');
      return;
    }
    if (req.method !== 'POST' || !isInitializeRequest(body)) {
      refuse(res, 400, -32000, 'Bad Request: No valid session ID provided');
      return;
    }
    transport = new StreamableHTTPServerTransport({
      sessionIdGenerator: () => randomUUID(),
      onsessioninitialized: (id) => transports.set(id, transport),
    });
    transport.onclose = () => {
      if (transport.sessionId !== undefined) {
        transports.delete(transport.sessionId);
      }
    };
    await makeServer().connect(transport);
  }
  await transport.handleRequest(req, res, body);
}

const httpServer = http.createServer((req, res) => {
  handle(req, res).catch((error) => {
    console.error(error);
    if (!res.headersSent) {
      refuse(res, 500, -32603, 'Internal error');
    } else {
      res.end();
    }
  });
});
httpServer.keepAliveTimeout = 60_000;
httpServer.listen(Number(options.port), '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${httpServer.address().port}/mcp`);
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    httpServer.close();
    httpServer.closeAllConnections();
    process.exit(0);
  });
}
