// Starts the real development backend on a free port with a fresh data folder
// and hands out clients signed in as the demo accounts.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createClient } from '@supabase/supabase-js';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');

export const PASSWORD = 'FerrolynDemo!2026';
export const BUYER = 'buyer@demo.ferrolyn.test';
export const SELLER = 'seller@demo.ferrolyn.test';
export const TENANT = 'ferrolyn';

function backendExecutable() {
  const candidates = [
    process.env.FERROLYN_DEV_BACKEND,
    join(root, 'build-asan/bin/ferrolyn-dev-backend'),
    join(root, 'build/bin/ferrolyn-dev-backend'),
  ].filter(Boolean);
  const found = candidates.find((path) => existsSync(path));
  if (!found)
    throw new Error(`no ferrolyn-dev-backend: build it or set FERROLYN_DEV_BACKEND (looked at ${candidates.join(', ')})`);
  return found;
}

// Resolves once the backend prints its listening line.
export async function startBackend(extraArgs = []) {
  const dataDir = mkdtempSync(join(tmpdir(), 'ferrolyn-peers-'));
  const child = spawn(
    backendExecutable(),
    ['--port', '0', '--quiet', '--data', dataDir, '--catalogue-rows', '50', '--demo-password', PASSWORD, ...extraArgs],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const url = await new Promise((resolvePromise, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`backend did not start: ${stderr}`)), 60000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = out.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
      if (match) {
        clearTimeout(timer);
        resolvePromise(match[1]);
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`backend exited with ${code}: ${stderr}`));
    });
  });
  const key = readFileSync(join(dataDir, 'publishable-key'), 'utf8').trim();
  return {
    url,
    key,
    client(options = {}) {
      return createClient(url, key, {
        ...options,
        auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false, ...(options.auth ?? {}) },
      });
    },
    // A client signed in with the password grant, and its session.
    async signedIn(email = BUYER, options = {}) {
      const client = this.client(options);
      const { data, error } = await client.auth.signInWithPassword({ email, password: PASSWORD });
      if (error)
        throw error;
      return { client, session: data.session, user: data.user };
    },
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((r) => child.once('exit', r));
        child.kill('SIGTERM');
        await exited;
      }
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

// The app's numeric user id carried in an access token.
export function userIdOf(accessToken) {
  const claims = JSON.parse(Buffer.from(accessToken.split('.')[1], 'base64url').toString('utf8'));
  return claims.user_id;
}

// A signed-in user's own folder of a private bucket: "<tenant>/<user id>".
export function ownFolder(who) {
  return `${TENANT}/${userIdOf(who.session.access_token)}`;
}

export function userTopic(accessToken) {
  return `user:${TENANT}:${userIdOf(accessToken)}`;
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `check` until it is true or `ms` pass.
export async function waitFor(check, ms = 5000, what = 'condition') {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await check())
      return;
    await sleep(25);
  }
  throw new Error(`timed out waiting for ${what}`);
}
